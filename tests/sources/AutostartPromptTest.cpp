/*
 * Runs the autostart question against an in-memory store and message boxes that answer by
 * themselves. Each test sets the stored entry and the answer, calls run() and then compares the
 * questions asked with the reads and writes made. A question is due when the entry is missing or
 * differs from the expected data, and only a yes writes.
 */
#include "sources/AutostartPrompt.h"

#include "store/AutostartSettings.h"
#include "support/FakeAutostart.h"
#include "support/FakeMessageBoxes.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace hyt::test {
namespace {

// The order of these three matters: name and expected are computed from exe during static
// initialisation.
const QString exe = QStringLiteral("/opt/鸿阅台/hongyuetai.bin");
const QString name = AutostartSettings::valueName(exe);
const QString expected = AutostartSettings::expectedData(exe);

struct AutostartPromptTest : ::testing::Test {
    void run() { AutostartPrompt::run(autostart, exe, boxes); }

    FakeAutostart autostart;
    FakeMessageBoxes boxes;
};

TEST_F(AutostartPromptTest, AsksTheExactQuestionWhenMissing)
{
    run();

    EXPECT_EQ(boxes.asked, QStringList{QStringLiteral("需要开机自动启动吗？(如果是,请通过防火墙提示！)")});
    EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("鸿阅台")});
}

TEST_F(AutostartPromptTest, YesWritesTheExpectedEntry)
{
    boxes.answer = true;
    run();

    EXPECT_EQ(autostart.entries, (std::map<QString, QString>{{name, expected}}));
}

TEST_F(AutostartPromptTest, NoWritesNothingAndTheNextStartAsksAgain)
{
    boxes.answer = false;
    run();
    run();

    EXPECT_EQ(boxes.asked.size(), 2);
    EXPECT_EQ(autostart.writes, 0);
    EXPECT_TRUE(autostart.entries.empty());
}

TEST_F(AutostartPromptTest, AsksNothingWhenTheEntryIsRight)
{
    autostart.entries[name] = expected;
    run();

    EXPECT_TRUE(boxes.asked.isEmpty());
    EXPECT_EQ(autostart.writes, 0);
}

TEST_F(AutostartPromptTest, RewritesAnEntryThatNamesAnotherPath)
{
    QString backslashed = expected;
    backslashed[expected.lastIndexOf(u'/')] = u'\\';
    // The comparison is exact: one changed slash or a change of case makes an entry stale. Fresh
    // fakes keep the counts of one round out of the next, and the rewrite relies on the fake
    // answering yes by default.
    for (const QString &stale : {backslashed, expected.toUpper(), QStringLiteral("/old/place/hongyuetai")}) {
        FakeAutostart store;
        FakeMessageBoxes yes;
        store.entries[name] = stale;

        AutostartPrompt::run(store, exe, yes);

        EXPECT_EQ(yes.asked.size(), 1) << stale.toStdString();
        EXPECT_EQ(store.entries[name], expected);
    }
}

TEST_F(AutostartPromptTest, FailingBackendAsksAndWritesNothing)
{
    autostart.failing = true;
    run();

    // A failed read is not taken for a missing entry, so it leads to no question.
    EXPECT_EQ(autostart.reads, 1);
    EXPECT_TRUE(boxes.asked.isEmpty());
    EXPECT_EQ(autostart.writes, 0);
}

} // namespace
} // namespace hyt::test
