/*
 * Runs update passes of the whole program with a fake sync service and a credential store in
 * memory, and checks what the sync adds to them or leaves alone. An account consists of what
 * SyncAccountFile saves for the database's path and a password in the store; the tests put both in
 * place before the program starts. Passes are started by hand through onTimer3() and awaited by
 * passFinished. Windows are opened by clicks and found by object name.
 */
#include "support/FakeCredentialStore.h"
#include "support/FakeSyncService.h"
#include "support/TestApplication.h"
#include "support/Wait.h"

#include "feeds/UpdateCycle.h"
#include "store/SyncAccountFile.h"
#include "sync/SyncState.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace hyt::test {
namespace {

// The program with the sync's pieces: a service that logs in and answers
// nothing else, and a credential store in memory.
class ApplicationSyncTest : public ::testing::Test {
protected:
    // Nothing is started here, so a test can still save an account or give the server feeds before
    // it calls make().
    ApplicationSyncTest()
    {
        program.database.exec(QStringLiteral("update csb set cs = 0 where csm = 'yc'"));
        program.sync = &sync;
        program.credentials = &credentials;
    }

    // Starts the program, runs one pass and returns how many new items the state then holds. The
    // spy is set before onTimer3(), so the finish cannot be missed. A timeout is only an EXPECT,
    // since ASSERT needs a function that returns void; the count is returned all the same.
    int firstPass()
    {
        program.make().start();
        UpdateCycle &cycle = program.app->state().cycle();
        QSignalSpy passes(&cycle, &UpdateCycle::passFinished);
        cycle.onTimer3();
        EXPECT_TRUE(waitUntil([&] { return passes.size() == 1; }, 20s));
        return program.app->state().newItems().count();
    }
    QString syncStatePath() const { return SyncState::pathBeside(program.database.path()); }

    TestApplication program;
    FakeSyncService sync;
    FakeCredentialStore credentials;
};

TEST_F(ApplicationSyncTest, WithoutAnAccountNothingOfTheSyncRuns)
{
    EXPECT_EQ(firstPass(), 3);
    EXPECT_EQ(sync.calls, 0);
    // Neither the pass nor, further down, opening the sources window may create the state file.
    EXPECT_FALSE(QFile::exists(syncStatePath()));

    // The sources window offers the account all the same.
    auto *open = program.app->mainWindow().findChild<QWidget *>(QStringLiteral("Command2"));
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
    ASSERT_NE(program.app->sources(), nullptr);
    EXPECT_NE(program.app->sources()->findChild<QAction *>(QStringLiteral("syncAccount")), nullptr);
    EXPECT_FALSE(QFile::exists(syncStatePath()));
}

TEST_F(ApplicationSyncTest, AnAccountWhoseServerFailsLeavesEverySourceToTheFetch)
{
    ASSERT_TRUE(SyncAccountFile(program.database.path()).save({QStringLiteral("http://127.0.0.1:9/tt-rss/"), QStringLiteral("reader")}));
    credentials.secrets.insert(SyncAccountFile::passwordKey(), QStringLiteral("secret"));

    // The same 3 as without an account: a failing sync must not cost the source its ordinary
    // fetch.
    EXPECT_EQ(firstPass(), 3);
    ASSERT_EQ(sync.logIns.size(), 1);
    EXPECT_EQ(sync.logIns.first().second, QStringLiteral("secret"));
    EXPECT_GT(sync.calls, 1);   // logged in, then asked for the feeds
    EXPECT_TRUE(QFile::exists(syncStatePath()));

    // The sync window, opened from the sources window, says why.
    auto *open = program.app->mainWindow().findChild<QWidget *>(QStringLiteral("Command2"));
    QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
    ASSERT_NE(program.app->sources(), nullptr);
    auto *entry = program.app->sources()->findChild<QAction *>(QStringLiteral("syncAccount"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    QWidget *window = program.app->sources()->findChild<QWidget *>(QStringLiteral("SyncWindow"));
    ASSERT_NE(window, nullptr);
    const QString status = window->findChild<QLabel *>(QStringLiteral("Status"))->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("上次同步没有完成，各源已直接更新。服务器拒绝了请求。"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("not faked"))) << status.toStdString();
}

TEST_F(ApplicationSyncTest, TheOpenSourcesWindowListsWhatThePassAddedFromTheServer)
{
    ASSERT_TRUE(SyncAccountFile(program.database.path()).save({QStringLiteral("http://127.0.0.1:9/tt-rss/"), QStringLiteral("reader")}));
    credentials.secrets.insert(SyncAccountFile::passwordKey(), QStringLiteral("secret"));
    sync.serverFeeds = QList<ServerFeed>{{5, QStringLiteral("服务器上的"), QStringLiteral("http://feeds.example/there.xml")}};
    // firstPass() does not fit here: the window has to be open with its one source listed before
    // the pass begins, so that the second row shows the open list being refreshed.
    program.make().start();
    auto *open = program.app->mainWindow().findChild<QWidget *>(QStringLiteral("Command2"));
    QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
    auto *list = program.app->sources()->findChild<QTreeWidget *>(QStringLiteral("ListRss"));
    ASSERT_EQ(list->topLevelItemCount(), 1);

    UpdateCycle &cycle = program.app->state().cycle();
    QSignalSpy passes(&cycle, &UpdateCycle::passFinished);
    cycle.onTimer3();
    ASSERT_TRUE(waitUntil([&] { return passes.size() == 1; }, 20s));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Gathering the names first keeps the check independent of the row the new source takes.
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(0);
    EXPECT_TRUE(names.contains(QStringLiteral("服务器上的"))) << names.join(u',').toStdString();
}

} // namespace
} // namespace hyt::test
