#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace hyt {

// Reads the date text an item carries. Understood: RFC 822/1123 dates (weekday
// optional, two- or four-digit years, numeric zones and the RFC's zone names),
// ISO 8601 date-times, "yyyy-mm-dd[ hh:mm[:ss]]", "yyyy/mm/dd[ hh:mm[:ss]]",
// "yyyy.mm.dd[ hh:mm[:ss]]" and "yyyy年m月d日[ time]".
// Texts without a zone are local time; zoned ones are turned into local time.
class ItemDate {
public:
    // The local calendar day of the text, or nullopt when it is no date the
    // reader understands.
    static std::optional<QDate> localDay(const QString &dateText);
};

} // namespace hyt
