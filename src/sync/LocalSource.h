#pragma once

#include <QList>
#include <QString>

namespace hyt {

// A source the last sync pass left to the fetch here, and why, in words for
// the user (the server's own when it refused the subscription): plain text.
struct LocalSource {
    QString address;
    QString reason;
    bool operator==(const LocalSource &) const = default;
};

using LocalSources = QList<LocalSource>;

} // namespace hyt
