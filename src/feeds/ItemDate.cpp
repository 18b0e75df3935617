#include "feeds/ItemDate.h"

#include "feeds/LocalZone.h"

#include <QStringView>
#include <QTime>

#include <array>

namespace hyt {

namespace {

// What a date text says, before it is checked.
struct DateFields {
    int year = 0;
    int month = 0;
    int day = 0;
    bool hasTime = false;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool hasSeconds = false;
    bool zoned = false;
    std::optional<int> offset; // seconds east of UTC, when the zone is known
};

// One left-to-right pass over a date text. Blanks are the ASCII ones; letters
// match caselessly as the reader always did, so the long s and the Kelvin sign
// count as 's' and 'k'.
class DateScanner {
public:
    explicit DateScanner(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_at == m_text.size(); }

    bool skipBlanks()
    {
        const qsizetype from = m_at;
        while (!atEnd() && isBlank(m_text[m_at]))
            ++m_at;
        return m_at > from;
    }

    bool take(char16_t c)
    {
        if (atEnd() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }

    bool takeEither(char16_t a, char16_t b) { return take(a) || take(b); }

    // How many ASCII digits follow.
    qsizetype digitCount() const
    {
        qsizetype end = m_at;
        while (end < m_text.size() && m_text[end] >= u'0' && m_text[end] <= u'9')
            ++end;
        return end - m_at;
    }

    // A run of digits whose length is within [min, max]; nothing taken otherwise.
    std::optional<int> number(qsizetype min, qsizetype max)
    {
        const qsizetype length = digitCount();
        if (length < min || length > max)
            return std::nullopt;
        int value = 0;
        for (const qsizetype end = m_at + length; m_at < end; ++m_at)
            value = value * 10 + (m_text[m_at].unicode() - u'0');
        return value;
    }

    void skipDigits() { m_at += digitCount(); }

    QStringView letters()
    {
        const qsizetype from = m_at;
        while (!atEnd() && isLetter(m_text[m_at].unicode()))
            ++m_at;
        return m_text.sliced(from, m_at - from);
    }

private:
    static bool isBlank(QChar c)
    {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    }

    static bool isLetter(char16_t c)
    {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == 0x017F || c == 0x212A;
    }

    QStringView m_text;
    qsizetype m_at = 0;
};

// A name by its full spelling or its first three letters, caselessly.
template <std::size_t N>
std::optional<int> nameIndex(QStringView name, const std::array<QStringView, N> &names)
{
    for (std::size_t i = 0; i < N; ++i) {
        const QStringView full = names[i];
        if (name.compare(full, Qt::CaseInsensitive) == 0 || name.compare(full.first(3), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return std::nullopt;
}

std::optional<int> month(QStringView name)
{
    static constexpr std::array<QStringView, 12> months = {
        u"January", u"February", u"March",     u"April",   u"May",      u"June",
        u"July",    u"August",   u"September", u"October", u"November", u"December"};
    const auto index = nameIndex(name, months);
    return index ? std::optional<int>(*index + 1) : std::nullopt;
}

bool isWeekday(QStringView name)
{
    static constexpr std::array<QStringView, 7> days = {u"Monday", u"Tuesday",  u"Wednesday", u"Thursday",
                                                        u"Friday", u"Saturday", u"Sunday"};
    return nameIndex(name, days).has_value();
}

// The zone names of RFC 822; a zone of no name means unknown, so no date.
std::optional<int> namedOffset(QStringView zone)
{
    static constexpr std::pair<QStringView, int> names[] = {
        {u"UT", 0},   {u"UTC", 0},  {u"GMT", 0},  {u"Z", 0},    {u"EST", -5}, {u"EDT", -4},
        {u"CST", -6}, {u"CDT", -5}, {u"MST", -7}, {u"MDT", -6}, {u"PST", -8}, {u"PDT", -7}};
    for (const auto &[name, hours] : names) {
        if (zone.compare(name, Qt::CaseInsensitive) == 0)
            return hours * 3600;
    }
    return std::nullopt;
}

std::optional<int> signedOffset(bool negative, int hours, int minutes)
{
    if (minutes >= 60)
        return std::nullopt;
    const int seconds = (hours * 60 + minutes) * 60;
    return negative ? -seconds : seconds;
}

// "+hhmm" or "+hh:mm", and with `hoursAlone` also "+hh".
bool numericZone(DateScanner &scan, bool hoursAlone, DateFields &fields)
{
    const bool negative = scan.take(u'-');
    if (!negative && !scan.take(u'+'))
        return false;
    fields.zoned = true;
    if (scan.digitCount() == 4) {
        const int digits = *scan.number(4, 4);
        fields.offset = signedOffset(negative, digits / 100, digits % 100);
        return true;
    }
    const auto hours = scan.number(2, 2);
    if (!hours)
        return false;
    if (scan.take(u':')) {
        const auto minutes = scan.number(2, 2);
        fields.offset = minutes ? signedOffset(negative, *hours, *minutes) : std::nullopt;
        return minutes.has_value();
    }
    fields.offset = signedOffset(negative, *hours, 0);
    return hoursAlone;
}

// "h:mm[:ss]" with either separator given.
bool clockTime(DateScanner &scan, char16_t separator, char16_t alternative, DateFields &fields)
{
    const auto hour = scan.number(1, 2);
    if (!hour || !scan.takeEither(separator, alternative))
        return false;
    const auto minute = scan.number(2, 2);
    if (!minute)
        return false;
    fields.hasTime = true;
    fields.hour = *hour;
    fields.minute = *minute;
    if (!scan.takeEither(separator, alternative))
        return true;
    const auto second = scan.number(2, 2);
    fields.hasSeconds = second.has_value();
    fields.second = second.value_or(0);
    return fields.hasSeconds;
}

// "[weekday[,]] d month[.] yy[yy] [h:mm[:ss] [zone]]"
std::optional<DateFields> rfc822(QStringView text)
{
    DateScanner scan(text);
    DateFields fields;
    if (const QStringView weekday = scan.letters(); !weekday.isEmpty()) {
        if (!isWeekday(weekday))
            return std::nullopt;
        scan.skipBlanks();
        scan.take(u',');
        scan.skipBlanks();
    }
    const auto day = scan.number(1, 2);
    if (!day || !scan.skipBlanks())
        return std::nullopt;
    const auto monthNumber = month(scan.letters());
    scan.take(u'.');
    if (!monthNumber || !scan.skipBlanks())
        return std::nullopt;
    const qsizetype yearLength = scan.digitCount();
    const auto year = scan.number(2, 4);
    if (!year || yearLength == 3)
        return std::nullopt;
    // Two-digit years as RFC 2822 reads them.
    fields.year = yearLength == 4 ? *year : *year + (*year < 50 ? 2000 : 1900);
    fields.month = *monthNumber;
    fields.day = *day;
    if (scan.atEnd())
        return fields;
    if (!scan.skipBlanks() || !clockTime(scan, u':', u':', fields))
        return std::nullopt;
    scan.skipBlanks();
    if (const QStringView zone = scan.letters(); !zone.isEmpty()) {
        fields.zoned = true;
        fields.offset = namedOffset(zone);
    } else if (!scan.atEnd() && !numericZone(scan, false, fields)) {
        return std::nullopt;
    }
    return scan.atEnd() ? std::optional(fields) : std::nullopt;
}

// "yyyy<afterYear>m<afterMonth>d": a year of four digits, a month and a day of one or two.
bool yearMonthDay(DateScanner &scan, char16_t afterYear, char16_t afterMonth, DateFields &fields)
{
    const auto year = scan.number(4, 4);
    const auto monthNumber = year && scan.take(afterYear) ? scan.number(1, 2) : std::nullopt;
    const auto day = monthNumber && scan.take(afterMonth) ? scan.number(1, 2) : std::nullopt;
    if (!day)
        return false;
    fields.year = *year;
    fields.month = *monthNumber;
    fields.day = *day;
    return true;
}

// "yyyy-m-d[(T| )h:mm[:ss[.fraction]] [Z|+hh[[:]mm]]]"
std::optional<DateFields> numeric(QStringView text)
{
    DateScanner scan(text);
    DateFields fields;
    if (!yearMonthDay(scan, u'-', u'-', fields))
        return std::nullopt;
    if (scan.atEnd())
        return fields;
    if (!scan.takeEither(u'T', u't') && !scan.skipBlanks())
        return std::nullopt;
    if (!clockTime(scan, u':', u':', fields))
        return std::nullopt;
    // A fraction of a second only follows the seconds.
    if (fields.hasSeconds && scan.takeEither(u'.', u',')) {
        if (scan.digitCount() == 0)
            return std::nullopt;
        scan.skipDigits();
    }
    scan.skipBlanks();
    if (scan.takeEither(u'Z', u'z')) {
        fields.zoned = true;
        fields.offset = 0;
    } else if (!scan.atEnd() && !numericZone(scan, true, fields)) {
        return std::nullopt;
    }
    return scan.atEnd() ? std::optional(fields) : std::nullopt;
}

// What may follow a day: nothing, or blanks (which `blankNeeded` asks for) and
// a local "h:mm[:ss]" that ends the text.
std::optional<DateFields> thenLocalTime(DateScanner &scan, DateFields &fields, bool blankNeeded, char16_t colon)
{
    if (scan.atEnd())
        return fields;
    if (!scan.skipBlanks() && blankNeeded)
        return std::nullopt;
    if (!clockTime(scan, u':', colon, fields))
        return std::nullopt;
    return scan.atEnd() ? std::optional(fields) : std::nullopt;
}

// "yyyy年m月d日[ h:mm[:ss]]", either colon.
std::optional<DateFields> chinese(QStringView text)
{
    DateScanner scan(text);
    DateFields fields;
    if (!yearMonthDay(scan, u'年', u'月', fields) || !scan.take(u'日'))
        return std::nullopt;
    return thenLocalTime(scan, fields, false, u'：');
}

// "yyyy/m/d[ h:mm[:ss]]" and the same with dots, local time.
std::optional<DateFields> separated(QStringView text, char16_t separator)
{
    DateScanner scan(text);
    DateFields fields;
    if (!yearMonthDay(scan, separator, separator, fields))
        return std::nullopt;
    return thenLocalTime(scan, fields, true, u':');
}

// A missing time is midnight; a leap second counts as the second before it.
// With no zone the time is local already, and so is its day.
std::optional<QDate> dayOf(const DateFields &fields)
{
    const QDate date(fields.year, fields.month, fields.day);
    const QTime time = fields.hasTime ? QTime(fields.hour, fields.minute, fields.second == 60 ? 59 : fields.second)
                                      : QTime(0, 0);
    if (!date.isValid() || !time.isValid() || (fields.zoned && !fields.offset))
        return std::nullopt;
    if (!fields.zoned)
        return date;
    return LocalZone::dayOf(date, time, *fields.offset);
}

} // namespace

std::optional<QDate> ItemDate::localDay(const QString &dateText)
{
    const QStringView text = QStringView(dateText).trimmed();
    std::optional<DateFields> fields = rfc822(text);
    if (!fields)
        fields = numeric(text);
    if (!fields)
        fields = chinese(text);
    for (const char16_t separator : {u'/', u'.'}) {
        if (!fields)
            fields = separated(text, separator);
    }
    return fields ? dayOf(*fields) : std::nullopt;
}

} // namespace hyt
