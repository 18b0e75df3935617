/*
 * Checks how AutostartSettings derives an entry's name and data from the path of the executable,
 * and how it judges a reading of that entry. The path constants differ by platform but play the
 * same roles, so one table of readings serves both. Each reading goes through isSet and
 * shouldOffer with the same exe, and the two answers are checked side by side.
 */
#include "store/AutostartSettings.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace hyt::test {
namespace {

using Status = Autostart::Status;

#ifdef Q_OS_WIN
const QString exe = QStringLiteral("C:/Program Files/鸿阅台/鸿阅台.exe");
const QString name = QStringLiteral("鸿阅台");
const QString expected = QStringLiteral("C:/Program Files/鸿阅台/鸿阅台.exe");
const QString backslashed = QStringLiteral("C:/Program Files/鸿阅台\\鸿阅台.exe");
const QString otherCase = QStringLiteral("C:/program files/鸿阅台/鸿阅台.exe");
#else
// Off Windows the expected data drops the last suffix, so hongyue.tai becomes hongyue, while on
// Windows the .exe stays. The blank in the folder name must come through without quotes.
const QString exe = QStringLiteral("/opt/鸿阅 台/hongyue.tai");
const QString name = QStringLiteral("hongyue");
const QString expected = QStringLiteral("/opt/鸿阅 台/hongyue");
const QString backslashed = QStringLiteral("/opt/鸿阅 台\\hongyue");
const QString otherCase = QStringLiteral("/OPT/鸿阅 台/hongyue");
#endif

TEST(AutostartSettings, NamesTheEntryAfterTheExecutable)
{
    EXPECT_EQ(AutostartSettings::valueName(exe), name);
    // Dots in folder names don't count and a single suffix goes: /a.b/c.d.e gives c.d, not c.
    EXPECT_EQ(AutostartSettings::valueName(QStringLiteral("/a.b/c.d.e")), QStringLiteral("c.d"));
    EXPECT_EQ(AutostartSettings::expectedData(exe), expected);
}

struct ReadingCase {
    const char *what;
    Status status;
    QString data;
    bool set;
    // Not simply the opposite of set: it is false for a failed reading too, even when the data is
    // right.
    bool offer;
};

// Keeps the test names stable from one build to the next.
void PrintTo(const ReadingCase &c, std::ostream *os)
{
    *os << c.what;
}

class AutostartDecision : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(AutostartDecision, SetOnlyOnExactDataAndOfferUnlessFailed)
{
    const ReadingCase &c = GetParam();
    const Autostart::Reading reading{c.status, c.data};
    EXPECT_EQ(AutostartSettings::isSet(reading, exe), c.set) << c.what;
    EXPECT_EQ(AutostartSettings::shouldOffer(reading, exe), c.offer) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Readings, AutostartDecision, ::testing::Values(
    ReadingCase{"exact match", Status::Present, expected, true, false},
    ReadingCase{"backslash separator", Status::Present, backslashed, false, true},
    ReadingCase{"letter case", Status::Present, otherCase, false, true},
    ReadingCase{"trailing blank", Status::Present, expected + QLatin1Char(' '), false, true},
    ReadingCase{"quoted", Status::Present, QLatin1Char('"') + expected + QLatin1Char('"'), false, true},
    ReadingCase{"another program", Status::Present, QStringLiteral("/usr/bin/other"), false, true},
    ReadingCase{"empty data", Status::Present, QString(), false, true},
    ReadingCase{"missing", Status::Missing, QString(), false, true},
    ReadingCase{"failed", Status::Failed, QString(), false, false},
    ReadingCase{"failed with the right data", Status::Failed, expected, false, false}),
    [](const auto &info) {
        // GoogleTest needs unique names of letters, digits and underscores, so "exact match"
        // becomes exact_match. Descriptions that differ only in punctuation would clash.
        std::string name;
        for (const char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

} // namespace
} // namespace hyt::test
