#include "feeds/UpdateCycle.h"

#include "store/DatabaseView.h"
#include "support/FeedPassFixture.h"
#include "support/RssBuilder.h"
#include "support/Wait.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace hyt;
using namespace hyt::test;

namespace {

constexpr int kSources = 5;
// The wait for the lock, a connection's, cut short: a try is over at once.
constexpr int kShortWait = 100; // ms
// How late the sources after the first answer when a lock lands mid-pass.
constexpr int kLateAnswer = 500; // ms

// Each try the lock refuses is a warning of the store, from the worker thread.
std::atomic<int> g_refusedTries{0};

void countRefusal(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "hyt.store") == 0 && message.contains(QLatin1String("locked by another program")))
        ++g_refusedTries;
}

// Another program writing the reader's file: a second connection that holds
// its write lock (as a sqlite3 shell's BEGIN EXCLUSIVE does) until let go.
class LockedStoreTest : public FeedPassFixture {
protected:
    void SetUp() override
    {
        DatabaseView::setBusyWait(kShortWait);
        FeedPassFixture::SetUp();
        for (int i = 0; i < kSources; ++i) {
            LoopbackHttpServer::Response response;
            response.body = rssDocumentOf(QStringLiteral("锁%1-").arg(i), 3);
            response.etag = "\"same\"";
            const QString path = QStringLiteral("/locked%1.xml").arg(i);
            server.setResponse(path, response);
            db.exec(QStringLiteral("insert into rssid (bt, lj, gx, bs) values ('源%1', '%2', -1, 0)").arg(i).arg(server.url(path)));
        }
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other program"));
        other.setDatabaseName(db.path());
        ASSERT_TRUE(other.open());
    }
    void TearDown() override
    {
        QSqlDatabase::database(QStringLiteral("other program")).close();
        QSqlDatabase::removeDatabase(QStringLiteral("other program"));
        DatabaseView::setBusyWait(DatabaseView::kBusyWait);
    }

    void lock() { ASSERT_TRUE(QSqlQuery(QSqlDatabase::database(QStringLiteral("other program"))).exec(QStringLiteral("BEGIN EXCLUSIVE"))); }
    // Nothing is written under the lock, so the rollback only releases it.
    void unlock() { QSqlDatabase::database(QStringLiteral("other program")).rollback(); }

    bool pass()
    {
        QSignalSpy finished(&cycle, &UpdateCycle::passFinished);
        cycle.onTimer3();
        EXPECT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, std::chrono::seconds(60)));
        // A failed EXPECT does not leave the function, so the list is checked again before first()
        // is called on it.
        return !finished.isEmpty() && finished.first().first().toBool();
    }

    int storedItems() { return db.scalar(QStringLiteral("select count(*) from newrss")).toInt(); }

    // Starts a pass whose sources after the first answer late, and takes the
    // lock once the first is stored and told: the lock lands mid-pass.
    void lockOnceTheFirstIsTold(QSignalSpy &finished)
    {
        for (int i = 1; i < kSources; ++i) {
            LoopbackHttpServer::Response response;
            response.body = rssDocumentOf(QStringLiteral("锁%1-").arg(i), 3);
            response.etag = "\"same\"";
            response.delayMs = kLateAnswer;
            server.setResponse(QStringLiteral("/locked%1.xml").arg(i), response);
        }
        cycle.onTimer3();
        ASSERT_TRUE(waitUntil([&] { return newItems.count() >= 3 || !finished.isEmpty(); }, std::chrono::seconds(30)));
        ASSERT_TRUE(finished.isEmpty());
        ASSERT_EQ(newItems.count(), 3);
        lock();
    }

    // NewItems' titles, in its order.
    QStringList told()
    {
        QStringList titles;
        for (int row = 1; row <= newItems.count(); ++row)
            titles << newItems.cell(NewItems::Title, row);
        return titles;
    }

    static QStringList everyTitle()
    {
        QStringList titles;
        for (int i = 0; i < kSources; ++i) {
            for (int n = 0; n < 3; ++n)
                titles << QStringLiteral("锁%1-%2").arg(i).arg(n);
        }
        return titles;
    }
};

} // namespace

TEST_F(LockedStoreTest, APassWaitsOutAShortLock)
{
    DatabaseView::setBusyWait(1000);
    lock();
    QTimer::singleShot(300, [this] { unlock(); });
    EXPECT_TRUE(pass());
    EXPECT_EQ(storedItems(), kSources * 3);
    EXPECT_EQ(newItems.count(), kSources * 3);
}

// Past every try the pass leaves its documents, unstored and unshown; the next
// pass reads them whole again, though the server says they have not changed.
TEST_F(LockedStoreTest, ALockHeldThroughThePassLeavesItsItemsToTheNext)
{
    lock();
    EXPECT_FALSE(pass());
    unlock();
    EXPECT_EQ(storedItems(), 0);
    EXPECT_EQ(newItems.count(), 0);

    EXPECT_TRUE(pass());
    EXPECT_EQ(storedItems(), kSources * 3);
    EXPECT_EQ(newItems.count(), kSources * 3);
    // Four rows reach just past the first source's three items, which shows that items keep their
    // document order and sources theirs.
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(bt) from (select bt from newrss order by rowid limit 4)")).toString(),
              QStringLiteral("锁0-0,锁0-1,锁0-2,锁1-0"));
}

// The document the lock holds up is tried three times, each waiting for the
// lock as long as a connection does; then the pass leaves it and tries no other.
TEST_F(LockedStoreTest, ALockedDocumentIsTriedThreeTimesAndNoneAfterIt)
{
    lock();
    g_refusedTries = 0;
    QLoggingCategory::setFilterRules(QStringLiteral("hyt.store.warning=true"));
    const QtMessageHandler previous = qInstallMessageHandler(countRefusal);
    QElapsedTimer passing;
    passing.start();
    EXPECT_FALSE(pass());
    const qint64 took = passing.elapsed();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    unlock();

    EXPECT_EQ(g_refusedTries.load(), 3);
    EXPECT_GE(took, 3 * kShortWait);
    EXPECT_EQ(storedItems(), 0);
    EXPECT_EQ(newItems.count(), 0);
}

// A lock that lands mid-pass, held past the first try but not the last, holds
// up the slice after it; the slice is tried again and stores whole.
TEST_F(LockedStoreTest, ALockTakenMidPassIsWaitedOutAndLosesNothing)
{
    constexpr int kWait = 300;
    DatabaseView::setBusyWait(kWait);
    QSignalSpy finished(&cycle, &UpdateCycle::passFinished);
    lockOnceTheFirstIsTold(finished);
    // Goes with the test, so that it never lets go of a later test's lock.
    QObject unlocking;
    QTimer::singleShot(kLateAnswer + kWait * 3 / 2, &unlocking, [this] { unlock(); });
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(storedItems(), kSources * 3);
    EXPECT_EQ(told(), everyTitle());
}

// Held past every try, it leaves the rest of the pass: what was stored before
// it stays, and the next pass stores the rest, each item once.
TEST_F(LockedStoreTest, ALockHeldFromMidPassLeavesTheRestToTheNextPass)
{
    QSignalSpy finished(&cycle, &UpdateCycle::passFinished);
    lockOnceTheFirstIsTold(finished);
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, std::chrono::seconds(60)));
    unlock();
    EXPECT_EQ(storedItems(), 3);
    EXPECT_EQ(told(), everyTitle().mid(0, 3));

    EXPECT_TRUE(pass());
    EXPECT_EQ(storedItems(), kSources * 3);
    EXPECT_EQ(told(), everyTitle());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(distinct bt) from newrss")).toInt(), kSources * 3);
}
