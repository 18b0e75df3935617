/*
 * Checks which calendar day, in the local time zone, ItemDate::localDay finds in a feed's date
 * text, and which texts it refuses. Tables of text and expected day go through expectDays to
 * dayText, which turns a missing result into "no date", so that refusals and days are compared
 * alike. The fixture puts the process in Shanghai's zone before a test body runs; the last test
 * switches to New York to cover summer time. Many rows sit right at local midnight, where a wrong
 * offset changes the day.
 */
#include "feeds/ItemDate.h"

#include "support/QtPrinters.h"
#include "support/TimeZoneScope.h"

#include <QtGlobal>

#include <gtest/gtest.h>

using hyt::ItemDate;

namespace {

// The day depends on the local zone: each test names its own.
class ItemDateTest : public ::testing::Test {
protected:
    static void useZone(const char *zone) { hyt::test::TimeZoneScope::use(zone); }

private:
    // GoogleTest builds a new fixture object for each test, so Shanghai (UTC+8, no summer time in
    // 2026) is set again even after a test that called useZone.
    hyt::test::TimeZoneScope m_zone{"Asia/Shanghai"};
};

// The day as "yyyy-MM-dd", or "no date".
QString dayText(const QString &text)
{
    const auto day = ItemDate::localDay(text);
    return day ? day->toString(Qt::ISODate) : QStringLiteral("no date");
}

struct DayCase {
    const char *text;
    const char *day; // "yyyy-MM-dd", or nullptr when the text is no date
};

void expectDays(std::initializer_list<DayCase> cases)
{
    // EXPECT rather than ASSERT, so one failing row doesn't hide those after it; the row's text is
    // printed to tell which one failed.
    for (const DayCase &c : cases) {
        const QString expected = c.day ? QString::fromLatin1(c.day) : QStringLiteral("no date");
        EXPECT_EQ(dayText(QString::fromUtf8(c.text)), expected) << c.text;
    }
}

} // namespace

TEST_F(ItemDateTest, Rfc822DatesGiveTheirLocalDay)
{
    // Midnight in Shanghai is 16:00 UTC: 00:00 +0900 is 15:00 UTC, still the 21st there, while
    // 10:30 -0530 is 16:00 UTC, already the 23rd. The weekday has to be a known name but isn't
    // held against the date: 1 January 1950 was a Sunday, and "Sat" is accepted.
    expectDays({
        {"Tue, 22 Dec 2026 08:00:00 +0800", "2026-12-22"},
        {"Tue, 22 Dec 2026 00:00:00 +0800", "2026-12-22"},
        {"Tue, 22 Dec 2026 00:00:00 +0900", "2026-12-21"},
        {"Tue, 22 Dec 2026 15:59:59 GMT", "2026-12-22"},
        {"Tue, 22 Dec 2026 16:00:00 GMT", "2026-12-23"},
        {"22 Dec 2026 16:00:00 +0000", "2026-12-23"},
        {"Tue,22 Dec 2026 08:00 +0800", "2026-12-22"},
        {"Tue, 1 Dec 2026 08:00:00 +0800", "2026-12-01"},
        {"Tue, 01 Dec 2026 08:00:00 +0800", "2026-12-01"},
        {"Tue, 22 Dec 26 08:00:00 +0800", "2026-12-22"},
        {"Sat, 1 Jan 00 08:00 +0800", "2000-01-01"},
        {"Fri, 31 Dec 99 10:00 +0000", "1999-12-31"},
        // Two-digit years: 49 is still this century's, 50 the last one's.
        {"Fri, 31 Dec 49 08:00 +0800", "2049-12-31"},
        {"Sat, 1 Jan 50 08:00 +0800", "1950-01-01"},
        {"Tuesday, 22 December 2026 08:00:00 +0800", "2026-12-22"},
        {"tue, 22 dec 2026 16:00:00 gmt", "2026-12-23"},
        {"  \tTue, 22 Dec 2026 08:00:00 +0800 \r\n", "2026-12-22"},
        {"Tue, 22 Dec 2026 10:29 -0530", "2026-12-22"},
        {"Tue, 22 Dec 2026 10:30 -0530", "2026-12-23"},
        {"Thu, 31 Dec 2026 23:59:60 GMT", "2027-01-01"},
        // No zone: local time, as the feeds that leave it out mean.
        {"Tue, 22 Dec 2026 23:30:00", "2026-12-22"},
        {"22 Dec 2026", "2026-12-22"},
    });
}

TEST_F(ItemDateTest, Rfc822ZoneNamesHaveTheirOffsets)
{
    const std::pair<const char *, int> zones[] = {
        {"UT", 0},   {"UTC", 0},  {"GMT", 0},  {"Z", 0},    {"EST", -5}, {"EDT", -4},
        {"CST", -6}, {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7},
    };
    // 16:00 UTC is midnight in Shanghai: one minute either side pins the offset.
    for (const auto &[zone, hours] : zones) {
        // The zone's own hour at 16:00 UTC: EST gives 16 - 5 = 11, so 10:59 EST is still the 22nd
        // in Shanghai and 11:00 EST is the 23rd. The hours run from 7 to 16, so neither text
        // leaves the 22nd in its own zone, and some hours have one digit.
        const int hour = 16 + hours;
        const QString before = QStringLiteral("Tue, 22 Dec 2026 %1:59:00 %2").arg(hour - 1).arg(QLatin1String(zone));
        const QString at = QStringLiteral("Tue, 22 Dec 2026 %1:00:00 %2").arg(hour).arg(QLatin1String(zone));
        EXPECT_EQ(dayText(before), QStringLiteral("2026-12-22")) << before.toStdString();
        EXPECT_EQ(dayText(at), QStringLiteral("2026-12-23")) << at.toStdString();
    }
}

TEST_F(ItemDateTest, IsoAndPlainNumericDates)
{
    // Texts with an offset are converted, those without are taken as local: 23:30 with no zone
    // stays on the 22nd, where reading it as UTC would give the 23rd.
    expectDays({
        {"2026-12-22T08:00:00+08:00", "2026-12-22"},
        {"2026-12-22T00:00:00+09:00", "2026-12-21"},
        {"2026-12-22T15:59:59.999Z", "2026-12-22"},
        {"2026-12-22T16:00:00Z", "2026-12-23"},
        {"2026-12-22T16:00:00+0000", "2026-12-23"},
        {"2026-12-22T20:00:00-05:00", "2026-12-23"},
        {"2026-12-22t16:00z", "2026-12-23"},
        {"2026-12-22T23:30:00", "2026-12-22"},
        {"2026-12-22 23:59:59", "2026-12-22"},
        {"2026-12-22 23:59", "2026-12-22"},
        {"2026-12-22", "2026-12-22"},
        {"2026-1-5 8:05", "2026-01-05"},
        {" 2026-12-22 08:00:00 ", "2026-12-22"},
        {"2026年12月22日", "2026-12-22"},
        {"2026年1月5日 08:30", "2026-01-05"},
        {"2026年12月22日 23:59:59", "2026-12-22"},
        {"2026年12月22日23:59", "2026-12-22"},
    });
}

// As Chinese sites often write them, in local time.
TEST_F(ItemDateTest, SlashedAndDottedDates)
{
    // The year comes first, both separators are the same, and a time needs a blank before it and
    // takes no zone. Glued digits are refused because they can be split in more than one way, as
    // in "2026/1/58:05".
    expectDays({
        {"2026/12/24 08:00:00", "2026-12-24"},
        {"2026/12/24 23:59", "2026-12-24"},
        {"2026/12/24", "2026-12-24"},
        {"2026/1/5 8:05", "2026-01-05"},
        {" 2026/12/24\t08:00:00 ", "2026-12-24"},
        {"2026.12.24", "2026-12-24"},
        {"2026.1.5 08:30:00", "2026-01-05"},
        {"2026/02/30", nullptr},
        {"2026/13/01 08:00", nullptr},
        {"2026/12/24 25:00", nullptr},
        {"2026/12/24 garbage", nullptr},
        {"2026/12/24T08:00:00", nullptr},
        {"2026/12/2408:00:00", nullptr},
        {"2026/1/58:05", nullptr},
        {"2026.1.508:30", nullptr},
        {"2026/12-24", nullptr},
        {"2026.12/24", nullptr},
        {"2026/12/24 08:00:00 +0800", nullptr},
        {"24/12/2026", nullptr},
        {"12/24/2026", nullptr},
    });
}

TEST_F(ItemDateTest, AnythingElseIsNoDate)
{
    // Out-of-range parts refuse the whole text instead of rolling over: 24:00 doesn't become the
    // next day, nor 30 February a day in March.
    expectDays({
        {"", nullptr},
        {"   ", nullptr},
        {"yesterday", nullptr},
        {"刚刚", nullptr},
        {"Tue, 32 Dec 2026 08:00:00 +0800", nullptr},
        {"Tue, 22 Foo 2026 08:00:00 +0800", nullptr},
        {"Blursday, 22 Dec 2026 08:00:00 +0800", nullptr},
        {"Tue, 22 Dec 2026 24:00:00 +0800", nullptr},
        {"Tue, 22 Dec 2026 08:61:00 +0800", nullptr},
        {"Tue, 22 Dec 2026 08:00:00 XYZ", nullptr},
        {"Tue, 22 Dec 2026 08:00:00 +0860", nullptr},
        {"Tue, 22 Dec 226 08:00:00 +0800", nullptr},
        {"2026-02-30", nullptr},
        {"2026-13-01 08:00", nullptr},
        {"2026-12-22 garbage", nullptr},
        {"2026-12-22T08:00:00+08:60", nullptr},
        {"22/12/2026", nullptr},
        {"12月22日", nullptr},
        {"2026年13月1日", nullptr},
        {"２０２６-１２-２２", nullptr},
        // A time glued to the date's last number, with no blank (nor ISO's T) before it.
        {"2026-01-0512:00", nullptr},
        {"2026-12-2223:59:59+08:00", nullptr},
        {"2026-1-58:05", nullptr},
        {"Tue, 22 Dec 202608:00:00 +0800", nullptr},
        {"Tue, 22 Dec 2608:00:00 +0800", nullptr},
        {"22 Dec 202616:00 GMT", nullptr},
    });
}

TEST_F(ItemDateTest, ZonedTimesFollowTheLocalZoneAndItsSummerTime)
{
    useZone("America/New_York");
    // New York's midnight is 05:00 UTC in December and 04:00 UTC in July, so a fixed offset would
    // fail one of the two pairs.
    expectDays({
        {"Tue, 22 Dec 2026 04:59:00 +0000", "2026-12-21"},
        {"Tue, 22 Dec 2026 05:00:00 +0000", "2026-12-22"},
        {"Wed, 22 Jul 2026 03:59:00 GMT", "2026-07-21"},
        {"Wed, 22 Jul 2026 04:00:00 GMT", "2026-07-22"},
        {"2026-12-22T08:00:00+08:00", "2026-12-21"},
        {"2026-12-22 01:00", "2026-12-22"},
    });
}
