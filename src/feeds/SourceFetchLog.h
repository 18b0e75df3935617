#pragma once

#include "platform/FetchFailure.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace hyt {

// What the last fetch of a source brought.
struct SourceFetchResult {
    QDateTime when;
    int itemsRead = 0;
    int newItems = 0;
    // Why nothing could be read; none for a success.
    FetchFailure failure;
};

// The last fetch of every source, by address, kept in memory for the run:
// nothing is ever shown in a message box, but a failure must not vanish.
// Recorded by the update cycle's passes and by showing a source.
class SourceFetchLog : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void record(const QString &address, const SourceFetchResult &result);
    std::optional<SourceFetchResult> last(const QString &address) const;

Q_SIGNALS:
    void recorded(const QString &address);

private:
    QHash<QString, SourceFetchResult> m_last;
};

} // namespace hyt
