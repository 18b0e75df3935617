#include "feeds/ItemDate.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

namespace hyt {

namespace {

constexpr auto kCaseless = QRegularExpression::CaseInsensitiveOption;

// Groups: 1 weekday, 2 day, 3 month, 4 year, 5-7 time, 8 zone.
const QRegularExpression kRfc822(QStringLiteral(
    "^(?:([a-z]+)\\s*,?\\s*)?([0-9]{1,2})\\s+([a-z]+)\\.?\\s+([0-9]{2}|[0-9]{4})"
    "(?:\\s+([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?(?:\\s*([+-][0-9]{2}:?[0-9]{2}|[a-z]+))?)?$"), kCaseless);
// Groups: 1-3 date, 4-6 time, 7 zone.
const QRegularExpression kNumeric(QStringLiteral(
    "^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})"
    "(?:(?:t|\\s+)([0-9]{1,2}):([0-9]{2})(?::([0-9]{2})(?:[.,][0-9]+)?)?\\s*(z|[+-][0-9]{2}(?::?[0-9]{2})?)?)?$"),
    kCaseless);
// Groups: 1-3 date, 4-6 time.
const QRegularExpression kChinese(QStringLiteral(
    "^([0-9]{4})年([0-9]{1,2})月([0-9]{1,2})日(?:\\s*([0-9]{1,2})[:：]([0-9]{2})(?:[:：]([0-9]{2}))?)?$"));

int number(const QRegularExpressionMatch &match, int group)
{
    return match.captured(group).toInt();
}

// A position in a list of names, by full name or its first three letters.
std::optional<int> nameIndex(const QString &name, const QStringList &names)
{
    for (int i = 0; i < names.size(); ++i) {
        const QString &full = names.at(i);
        if (name.compare(full, Qt::CaseInsensitive) == 0 || name.compare(full.left(3), Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

std::optional<int> month(const QString &name)
{
    static const QStringList months = {
        QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
        QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"),
        QStringLiteral("July"), QStringLiteral("August"), QStringLiteral("September"),
        QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    const auto index = nameIndex(name, months);
    return index ? std::optional<int>(*index + 1) : std::nullopt;
}

bool isWeekday(const QString &name)
{
    static const QStringList days = {
        QStringLiteral("Monday"), QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
        QStringLiteral("Thursday"), QStringLiteral("Friday"), QStringLiteral("Saturday"),
        QStringLiteral("Sunday")};
    return nameIndex(name, days).has_value();
}

// "+0800", "+08:00", "+08" as seconds east of UTC.
std::optional<int> numericOffset(const QString &zone)
{
    const QString digits = zone.mid(1).remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.mid(2).toInt();
    if (minutes >= 60)
        return std::nullopt;
    const int seconds = (hours * 60 + minutes) * 60;
    return zone.startsWith(QLatin1Char('-')) ? -seconds : seconds;
}

// The zone names of RFC 822; a zone of no name means unknown, so no date.
std::optional<int> rfcOffset(const QString &zone)
{
    if (zone.startsWith(QLatin1Char('+')) || zone.startsWith(QLatin1Char('-')))
        return numericOffset(zone);
    static const QList<std::pair<QString, int>> names = {
        {QStringLiteral("UT"), 0},   {QStringLiteral("UTC"), 0},  {QStringLiteral("GMT"), 0},
        {QStringLiteral("Z"), 0},    {QStringLiteral("EST"), -5}, {QStringLiteral("EDT"), -4},
        {QStringLiteral("CST"), -6}, {QStringLiteral("CDT"), -5}, {QStringLiteral("MST"), -7},
        {QStringLiteral("MDT"), -6}, {QStringLiteral("PST"), -8}, {QStringLiteral("PDT"), -7}};
    for (const auto &[name, hours] : names) {
        if (zone.compare(name, Qt::CaseInsensitive) == 0)
            return hours * 3600;
    }
    return std::nullopt;
}

// A missing time is midnight; a leap second counts as the second before it.
std::optional<QTime> timeOf(const QRegularExpressionMatch &match, int firstGroup)
{
    if (match.captured(firstGroup).isEmpty())
        return QTime(0, 0);
    const int second = number(match, firstGroup + 2);
    const QTime time(number(match, firstGroup), number(match, firstGroup + 1), second == 60 ? 59 : second);
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

// With no offset the time is local already, and so is its day.
std::optional<QDate> dayOf(const QDate &date, const std::optional<QTime> &time, const std::optional<int> &offset,
                           bool zoned)
{
    if (!date.isValid() || !time || (zoned && !offset))
        return std::nullopt;
    if (!zoned)
        return date;
    const QDateTime utc = QDateTime(date, *time, Qt::UTC).addSecs(-*offset);
    const QDate local = utc.toLocalTime().date();
    return local.isValid() ? std::optional<QDate>(local) : std::nullopt;
}

std::optional<QDate> fromRfc822(const QString &text)
{
    const QRegularExpressionMatch match = kRfc822.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto monthNumber = month(match.captured(3));
    if (!monthNumber || (match.hasCaptured(1) && !isWeekday(match.captured(1))))
        return std::nullopt;
    int year = number(match, 4);
    // Two-digit years as RFC 2822 reads them.
    if (match.capturedLength(4) == 2)
        year += year < 50 ? 2000 : 1900;
    const QString zone = match.captured(8);
    return dayOf(QDate(year, *monthNumber, number(match, 2)), timeOf(match, 5), rfcOffset(zone), !zone.isEmpty());
}

std::optional<QDate> fromNumeric(const QString &text)
{
    const QRegularExpressionMatch match = kNumeric.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString zone = match.captured(7);
    const std::optional<int> offset = zone.compare(QLatin1String("z"), Qt::CaseInsensitive) == 0
        ? std::optional<int>(0)
        : numericOffset(zone);
    return dayOf(QDate(number(match, 1), number(match, 2), number(match, 3)), timeOf(match, 4), offset,
                 !zone.isEmpty());
}

std::optional<QDate> fromChinese(const QString &text)
{
    const QRegularExpressionMatch match = kChinese.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return dayOf(QDate(number(match, 1), number(match, 2), number(match, 3)), timeOf(match, 4), std::nullopt, false);
}

} // namespace

std::optional<QDate> ItemDate::localDay(const QString &dateText)
{
    const QString text = dateText.trimmed();
    if (auto day = fromRfc822(text))
        return day;
    if (auto day = fromNumeric(text))
        return day;
    return fromChinese(text);
}

} // namespace hyt
