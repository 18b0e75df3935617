/*
 * Checks that the sync's own store keeps its data across reopening, an account change, a kill and
 * the deletion of its file. Most tests write through one SyncState, let it go out of scope and
 * read through a new one on the same path, so that what they see must have come from the file. The
 * fixture gives each test a fresh directory with a stand-alone items file beside the store.
 */
#include "sync/SyncState.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hyt {
namespace {

// Hashes the whole content, so a change shows even when the file's size stays the same.
QByteArray digestOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class SyncStateTest : public ::testing::Test {
protected:
    // A fatal failure in here keeps the test body from running. The items file holds plain text,
    // as the tests need no more than its place and its bytes.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile items(dir.filePath(QStringLiteral("rss.mdb")));
        ASSERT_TRUE(items.open(QIODevice::WriteOnly));
        items.write("the items database, which the sync never touches");
    }
    // Gives the same path on each call, which lets a second SyncState find what the first one
    // wrote.
    QString path() const { return SyncState::pathBeside(dir.filePath(QStringLiteral("rss.mdb"))); }

    QTemporaryDir dir;
    const SyncAccount account{QStringLiteral("https://rss.example/tt-rss/"), QStringLiteral("读者")};
};

TEST_F(SyncStateTest, KeepsEverythingAcrossReopening)
{
    {
        // The inner scope closes this store before the second one opens the file.
        SyncState state(path());
        ASSERT_TRUE(state.open());
        // A new store has no account and a last id of 0.
        EXPECT_EQ(state.account(), std::nullopt);
        EXPECT_EQ(state.lastHeadlineId(), 0);
        ASSERT_TRUE(state.setAccount(account));
        ASSERT_TRUE(state.setLastHeadlineId(4711));
        ASSERT_TRUE(state.pair(12, 900));
        ASSERT_TRUE(state.pair(13, 901));
        // 905 is queued twice but kept once, at its first place.
        for (const qint64 id : {905, 903, 905, 904})
            ASSERT_TRUE(state.queueReadMark(id));
        // Clearing takes out the named mark alone: 905, 903, 904 becomes 905, 903, in the order of
        // queueing and not of size.
        ASSERT_TRUE(state.clearReadMarks({904}));
        ASSERT_TRUE(state.noteAddedSource(QStringLiteral("http://feeds.test/a.xml"), 7));
        ASSERT_TRUE(state.noteAddedSource(QStringLiteral("http://feeds.test/b.xml"), 8));
        // Sets the flag of b.xml, so it reads back as true while a.xml stays false.
        ASSERT_TRUE(state.noteSourceChanged(QStringLiteral("http://feeds.test/b.xml")));
    }
    SyncState state(path());
    ASSERT_TRUE(state.open());
    EXPECT_EQ(state.account(), account);
    EXPECT_EQ(state.lastHeadlineId(), 4711);
    EXPECT_EQ(state.headlineOf(12), 900);
    // A pair is found from both ends: item 12 gives headline 900, and headline 901 gives item 13.
    EXPECT_EQ(state.itemOf(901), 13);
    EXPECT_EQ(state.itemOf(902), std::nullopt);
    EXPECT_EQ(state.queuedReadMarks(), (QList<qint64>{905, 903}));
    EXPECT_EQ(state.addedSources(), (QList<SyncState::AddedSource>{{QStringLiteral("http://feeds.test/a.xml"), 7, false},
                                                                   {QStringLiteral("http://feeds.test/b.xml"), 8, true}}));
}

// Killed between two pages, a walk goes on from the page it reached; only its end moves the last id.
TEST_F(SyncStateTest, AWalkOfThePagesIsKeptUntilItEnds)
{
    {
        SyncState state(path());
        ASSERT_TRUE(state.open());
        ASSERT_TRUE(state.setAccount(account));
        ASSERT_TRUE(state.setLastHeadlineId(100));
        EXPECT_EQ(state.walk(), std::nullopt);
        // The second number is what the last id becomes when the walk is finished. Until then
        // lastHeadlineId() stays at 100, so a broken walk does not pass over headlines it never
        // reached.
        ASSERT_TRUE(state.setWalk({200, 650}));
    }
    SyncState state(path());
    ASSERT_TRUE(state.open());
    EXPECT_EQ(state.walk(), (SyncState::Walk{200, 650}));
    EXPECT_EQ(state.lastHeadlineId(), 100);
    // Finishing does two things, both checked below: the walk is gone and the last id goes from
    // 100 to 650.
    ASSERT_TRUE(state.finishWalk());
    EXPECT_EQ(state.walk(), std::nullopt);
    EXPECT_EQ(state.lastHeadlineId(), 650);
    // A walk that found nothing new leaves the last id where it was.
    ASSERT_TRUE(state.setWalk({0, 0}));
    ASSERT_TRUE(state.finishWalk());
    EXPECT_EQ(state.lastHeadlineId(), 650);
}

TEST_F(SyncStateTest, AnotherAccountStartsAfresh)
{
    SyncState state(path());
    ASSERT_TRUE(state.open());
    ASSERT_TRUE(state.setAccount(account));
    ASSERT_TRUE(state.setLastHeadlineId(50));
    ASSERT_TRUE(state.pair(1, 2));
    ASSERT_TRUE(state.queueReadMark(2));
    // One value of each kind is stored, so that anything kept over the change of account would
    // show up below.
    ASSERT_TRUE(state.setWalk({200, 60}));
    ASSERT_TRUE(state.setAccount(account));   // the same one again keeps all
    EXPECT_EQ(state.lastHeadlineId(), 50);
    // The server is the same and just the name differs, which is enough to make it another
    // account.
    ASSERT_TRUE(state.setAccount({account.serverAddress, QStringLiteral("另一位")}));
    EXPECT_EQ(state.lastHeadlineId(), 0);
    EXPECT_EQ(state.headlineOf(1), std::nullopt);
    EXPECT_TRUE(state.queuedReadMarks().isEmpty());
    EXPECT_EQ(state.walk(), std::nullopt);
}

// Killed the moment the call returned, the mark is still there.
TEST_F(SyncStateTest, AQueuedMarkSurvivesAKill)
{
    {
        // The store is set up and closed before the fork, since an open SQLite connection must not
        // be carried into a child process.
        SyncState state(path());
        ASSERT_TRUE(state.open());
        ASSERT_TRUE(state.setAccount(account));
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens a connection of its own.
        SyncState state(path());
        // SIGKILL cannot be caught, so no destructor runs and nothing is flushed or closed: the
        // mark has to be in the file by the time queueReadMark() returns.
        if (state.open() && state.queueReadMark(77))
            raise(SIGKILL);
        // Reached if opening or queueing failed. _exit() leaves without the exit handlers and the
        // rest of the test run that the child copied from its parent.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // True for a death by signal and false after _exit(1), so it tells a queued mark from a failed
    // attempt.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not queue its mark";
    SyncState state(path());
    ASSERT_TRUE(state.open());
    EXPECT_EQ(state.queuedReadMarks(), QList<qint64>{77});
}

TEST_F(SyncStateTest, DeletingTheFileForgetsAllAndLeavesTheItems)
{
    // Taken before the store is first opened, so any write to the items file during the test
    // changes the digest compared at the end.
    const QByteArray items = digestOf(dir.filePath(QStringLiteral("rss.mdb")));
    {
        SyncState state(path());
        ASSERT_TRUE(state.open());
        ASSERT_TRUE(state.setAccount(account));
        ASSERT_TRUE(state.pair(1, 2));
    }
    // The store lies in the items file's directory under a name of its own.
    EXPECT_EQ(path(), dir.filePath(QStringLiteral("sync.db")));
    // SQLite may hold written pages in the -wal file, so the side files go together with the
    // database. They need not exist, and the result of remove() is not looked at.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path() + suffix);
    SyncState state(path());
    ASSERT_TRUE(state.open());
    EXPECT_EQ(state.account(), std::nullopt);
    EXPECT_EQ(state.headlineOf(1), std::nullopt);
    EXPECT_EQ(digestOf(dir.filePath(QStringLiteral("rss.mdb"))), items);
}

} // namespace
} // namespace hyt
