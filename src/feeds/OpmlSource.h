#pragma once

#include <QString>

namespace hyt {

// One feed of an OPML subscription list: the outline's name and its feed address.
struct OpmlSource {
    QString name;
    QString address;

    friend bool operator==(const OpmlSource &, const OpmlSource &) = default;
};

} // namespace hyt
