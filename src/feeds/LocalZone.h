#pragma once

#include <QDate>
#include <QTime>

#include <optional>

namespace hyt {

// The local calendar day of an instant, as QDateTime::toLocalTime() gives it,
// without asking the system's time-zone machinery again for every item: each
// thread keeps the local zone, and looks it up again when the TZ variable
// changes or a minute has passed, so a zone changed meanwhile is followed. It
// also keeps the last offset with the transitions around it, which the dates
// of one feed seldom leave.
class LocalZone {
public:
    // The local day of `date` `time` at `offsetFromUtc` seconds east of UTC.
    static std::optional<QDate> dayOf(const QDate &date, const QTime &time, int offsetFromUtc);
};

} // namespace hyt
