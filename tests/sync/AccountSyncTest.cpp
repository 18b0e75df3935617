/*
 * Runs whole update passes of the reader against a live private Tiny Tiny RSS and compares three
 * places afterwards: the local database, the NewItems list and the server's own tables.
 * AccountSyncTest holds one server for the suite and one reader for each case; Reader builds
 * further independent ones for the case that needs two. API calls of both go through
 * WatchedPoster, whose hooks let a case stop the server, fail a request or delay an answer at a
 * chosen call. AccountSync is plugged into UpdateCycle as a raw pointer, so it must be detached
 * before it is destroyed.
 */
#include "feeds/FeedIngestion.h"
#include "feeds/FeedReader.h"
#include "feeds/UpdateCycle.h"
#include "platform/NetworkFetcher.h"
#include "store/DatabaseView.h"
#include "support/TempDatabase.h"
#include "platform/JsonPoster.h"
#include "store/SyncAccountFile.h"
#include "support/FakeCredentialStore.h"
#include "support/FeedPassFixture.h"
#include "support/QtPrinters.h"
#include "support/RssBuilder.h"
#include "support/TtRssServer.h"
#include "support/Wait.h"
#include "sync/AccountSync.h"
#include "sync/SyncCalls.h"
#include "sync/SyncState.h"
#include "sync/TtRssService.h"

#include <QFile>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace hyt {
namespace {

using test::TtRssServer;

// The program's fetcher, with a look at each request before it goes; a
// request `unreachable` picks never reaches the server and fails as if it were
// down, the answer to one `late` picks comes a second late.
class WatchedPoster : public JsonPoster {
public:
    // Keeps only a reference: the wrapped poster has to outlive this one.
    explicit WatchedPoster(JsonPoster &real) : m_real(real) {}
    // The hooks are asked in a fixed order: beforePost, then unreachable, then late. A request
    // picked by both of the last two fails at once, without the delay.
    std::shared_ptr<FetchTicket> post(const QUrl &address, const QByteArray &json, Done done) override
    {
        // Runs to its end before the request goes out, so a hook that stops the web server makes
        // this very request meet a stopped server.
        if (beforePost)
            beforePost(json);
        if (unreachable && unreachable(json)) {
            // The failure is delivered from the event loop and not from inside post(), so the
            // caller has its ticket before done() runs, as with a real network answer.
            QTimer::singleShot(0, [done = std::move(done)] {
                FetchResult down;
                down.failure.kind = FetchFailure::Kind::Unreachable;
                down.error = QStringLiteral("connection refused");
                done(down);
            });
            // Cancelling this ticket does nothing; the failure queued above is still delivered.
            return std::make_shared<NoTicket>();
        }
        if (late && late(json)) {
            // The answer is copied into the timer's lambda, which runs a second after the callback
            // that lent the reference has returned.
            return m_real.post(address, json, [done = std::move(done)](const FetchResult &answer) {
                QTimer::singleShot(1s, [done, answer] { done(answer); });
            });
        }
        return m_real.post(address, json, std::move(done));
    }
    // An empty function, the default, switches a hook off; the cases assign nullptr to go back to
    // that. Hooks often capture locals of the test body by reference, so they are good only while
    // that body runs.
    std::function<void(const QByteArray &json)> beforePost;
    std::function<bool(const QByteArray &json)> unreachable;
    std::function<bool(const QByteArray &json)> late;

private:
    struct NoTicket final : FetchTicket {
        void cancel() override {}
    };
    JsonPoster &m_real;
};

// A whole reader of its own, in a data folder of its own, following the account.
struct Reader {
    // Only the API calls use the given poster; feeds are fetched through the reader's own
    // NetworkFetcher. Account file and password are written before AccountSync is built on the
    // same database path.
    Reader(const QString &server, JsonPoster &poster) : service(poster)
    {
        // Starts from no sources, so what is later found in rssid was put there by the case or
        // brought by a sync.
        db.exec(QStringLiteral("DELETE FROM rssid"));
        items.setDatabaseName(db.path());
        items.setRecordSource(QStringLiteral("newrss"));
        sources.setDatabaseName(db.path());
        sources.setRecordSource(QStringLiteral("rssid"));
        cycle.resetSharedState();
        SyncAccountFile(db.path()).save({server, QString::fromLatin1(TtRssServer::kUser)});
        credentials.secrets.insert(SyncAccountFile::passwordKey(), QString::fromLatin1(TtRssServer::kPassword));
        // Services takes plain pointers to members of this object, which therefore have to live as
        // long as the AccountSync made from them.
        AccountSync::Services services;
        services.service = &service;
        services.credentials = &credentials;
        services.reader = &reader;
        services.newItems = &newItems;
        services.databasePath = db.path();
        sync = std::make_unique<AccountSync>(services);
        cycle.setSupplier(sync.get());
    }
    // The cycle is declared before sync and so is destroyed after it; without this it would be
    // left holding a pointer to a destroyed supplier.
    ~Reader() { cycle.setSupplier(nullptr); }
    // Runs one pass to its end. The spy is set up before the timer handler is called, so a pass
    // that finishes within that call is counted too.
    void pass()
    {
        cycle.popupClosed();
        QSignalSpy finished(&cycle, &UpdateCycle::passFinished);
        cycle.onTimer3();
        EXPECT_TRUE(test::waitUntil([&] { return finished.size() == 1; }, 60s));
    }
    QString sources_() { return db.joined(QStringLiteral("SELECT bt FROM rssid ORDER BY bt")); }

    // Declaration order matters from here on: each object takes references to ones above it, and
    // destruction runs backwards, so sync goes first and the database last.
    test::TempDatabase db;
    DatabaseView items;
    DatabaseView sources;
    NewItems newItems;
    NetworkFetcher fetcher;
    FeedReader reader{fetcher};
    FeedIngestion ingestion{reader, items, newItems};
    UpdateCycle cycle{ingestion, sources, newItems};
    TtRssService service;
    test::FakeCredentialStore credentials;
    std::unique_ptr<AccountSync> sync;
};

// Update passes of a reader whose account is on a private Tiny Tiny RSS,
// one server for every case: it takes seconds to start. Each case begins with
// the account's feeds gone and a reader that never synced.
class AccountSyncTest : public test::FeedPassFixture {
public:
    // An exception is kept as text instead of ending the run here; SetUp() then fails each case
    // with that reason.
    static void SetUpTestSuite()
    {
        try {
            s_server = std::make_unique<TtRssServer>();
        } catch (const std::exception &e) {
            s_whyNot = e.what();
        }
    }
    // Stops the server's processes while the test program is still fully up, rather than during
    // the destruction of statics at exit.
    static void TearDownTestSuite() { s_server.reset(); }

protected:
    // The order counts: the base fixture first, then the check for a server, then a clean account,
    // and the sync last, when the account file and the password are in place.
    void SetUp() override
    {
        FeedPassFixture::SetUp();
        if (!s_server)
            GTEST_FAIL() << "the sync server cannot start: " << s_whyNot;
        // A case may have stopped the web server and ended early. The port stays the same, so
        // address() is still right.
        server().restartWeb();
        // Clears only what belongs to owner 1, the account the reader logs in to. Rows of
        // ttrss_entries stay, so cases pick entries by the ids they were given and not by counting
        // that table.
        server().sql(QStringLiteral("DELETE FROM ttrss_user_entries WHERE owner_uid = 1; DELETE FROM ttrss_feeds WHERE owner_uid = 1"));
        ASSERT_TRUE(SyncAccountFile(db.path()).save({server().address(), QString::fromLatin1(TtRssServer::kUser)}));
        credentials.secrets.insert(SyncAccountFile::passwordKey(), QString::fromLatin1(TtRssServer::kPassword));
        restart();
    }
    // The cycle belongs to the base fixture and outlives sync, hence detach first, then destroy.
    // GoogleTest calls this even after SetUp() gave up, when sync is still null; both steps allow
    // for that.
    void TearDown() override
    {
        cycle.setSupplier(nullptr);
        sync.reset();
    }

    // Valid only once SetUp() has found a server; a fatal failure there keeps the test body from
    // running.
    TtRssServer &server() { return *s_server; }
    // A fresh start of the reader's sync, as after the program ended.
    void restart()
    {
        // The old AccountSync is detached and gone before a new one is built on the same database
        // path. Files on disk are left alone, so whatever the new one still knows of earlier
        // passes came from them.
        cycle.setSupplier(nullptr);
        sync.reset();
        AccountSync::Services services;
        services.service = &service;
        services.credentials = &credentials;
        services.reader = &reader;
        services.newItems = &newItems;
        services.databasePath = db.path();
        sync = std::make_unique<AccountSync>(services);
        cycle.setSupplier(sync.get());
    }
    // One pass from an empty NewItems; how many it listed.
    int pass()
    {
        // The returned number is what was listed, not what was stored: headlines already read on
        // the server are stored too but not listed. A pass that takes over 60 seconds is recorded
        // as a failure and the count is returned all the same.
        cycle.popupClosed();
        QSignalSpy finished(&cycle, &UpdateCycle::passFinished);
        cycle.onTimer3();
        EXPECT_TRUE(test::waitUntil([&] { return finished.size() == 1; }, 60s));
        return newItems.count();
    }
    int storedCount() { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM newrss")).toInt(); }
    // To be compared with storedCount(): as the titles in a case all differ, equal numbers mean
    // that no item was stored twice.
    int storedTitles() { return db.scalar(QStringLiteral("SELECT COUNT(DISTINCT bt) FROM newrss")).toInt(); }
    // Gives an empty string when no source has the address, which callers use as the test for "not
    // there".
    QString sourceIdOf(const QString &address)
    {
        return db.scalar(QStringLiteral("SELECT id FROM rssid WHERE lj = '%1'").arg(address)).toString();
    }
    // Skipping empty parts drops the piece after a final line break and makes empty output an
    // empty list instead of a list with one empty string.
    QStringList serverFeeds() { return server().sql(QStringLiteral("SELECT feed_url FROM ttrss_feeds WHERE owner_uid = 1 ORDER BY feed_url")).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    // Numbers from 1: a count of 3 gives 第1条 to 第3条. The last character lies outside the Basic
    // Multilingual Plane, two units in UTF-16 and four bytes in UTF-8, so a title survives only if
    // every conversion on its way handles that. The prefix must hold no % marker, since the second
    // arg() would fill it.
    static QStringList chineseTitles(const QString &prefix, int count)
    {
        QStringList titles;
        for (int i = 1; i <= count; ++i)
            titles << QStringLiteral("%1第%2条：「要闻」𠮷").arg(prefix).arg(i);
        return titles;
    }
    // Needs at least one id: an empty list would give IN (), which PostgreSQL rejects, and sql()
    // then throws.
    void markReadThere(const QList<qint64> &ids)
    {
        QStringList list;
        for (const qint64 id : ids)
            list << QString::number(id);
        server().sql(QStringLiteral("UPDATE ttrss_user_entries SET unread = false WHERE ref_id IN (%1)").arg(list.join(u',')));
    }
    // psql prints a boolean as t or f. An id without a row gives empty output and so counts as not
    // unread.
    bool unreadThere(qint64 id)
    {
        return server().sql(QStringLiteral("SELECT unread FROM ttrss_user_entries WHERE ref_id = %1").arg(id)).trimmed() == u't';
    }

    // Shared by all cases of the suite, so whatever one case changes on the server lasts until the
    // next SetUp() clears it.
    static inline std::unique_ptr<TtRssServer> s_server;
    static inline std::string s_whyNot;
    // Wraps the base fixture's fetcher. It stands before service, which refers to it, and sync
    // stands last so that it is destroyed before everything it points to.
    WatchedPoster poster{fetcher};
    TtRssService service{poster};
    test::FakeCredentialStore credentials;
    std::unique_ptr<AccountSync> sync;
};

// Three kinds of source meet in one pass: a feed known only to the server, an address the server
// refuses, and a local file.
TEST_F(AccountSyncTest, TheFirstSyncStoresEveryHeadlineListsTheUnreadAndFetchesWhatTheServerCannotCarry)
{
    const qint64 feed = server().addQuietFeed(QStringLiteral("要闻"));
    const QList<qint64> ids = server().insertEntries(feed, chineseTitles(QStringLiteral("要闻"), 450));
    // The ten oldest are read there, so the oldest unread one, expected first in the list, is
    // number 11.
    markReadThere(ids.mid(0, 10));
    // On the loopback: the server refuses to subscribe it, so it stays local.
    const QString local = serve(QStringLiteral("/local.xml"), test::rssDocumentOf(QStringLiteral("本地"), 2));
    db.exec(QStringLiteral("INSERT INTO rssid (bt, lj, gx, bs) VALUES ('本地', '%1', -1, 0)").arg(local));
    // A file on this machine is never offered to the server.
    const QString file = db.folder() + QStringLiteral("/本地文件.xml");
    {
        // The inner scope closes the file, which flushes it, before the pass reads it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(test::rssDocumentOf(QStringLiteral("文件"), 1));
    }
    db.exec(QStringLiteral("INSERT INTO rssid (bt, lj, gx, bs) VALUES ('文件', '%1', -1, 0)").arg(file));
    QStringList subscriptions;
    poster.beforePost = [&](const QByteArray &json) {
        if (json.contains("subscribeToFeed"))
            subscriptions << QString::fromUtf8(json);
    };

    // 450 headlines less the 10 read ones, then two items of the loopback feed and one of the
    // file: 443 listed.
    EXPECT_EQ(pass(), 440 + 2 + 1);
    poster.beforePost = nullptr;
    // Fatal on a wrong size, because the next line indexes the list.
    ASSERT_EQ(subscriptions.size(), 1);
    EXPECT_FALSE(subscriptions[0].contains(QStringLiteral("本地文件")));
    // Both stay local, the refused one with the server's own words.
    const LocalSources stayed = sync->lastLocalSources();
    ASSERT_EQ(stayed.size(), 2);
    EXPECT_EQ(stayed[0].address, local);
    EXPECT_EQ(stayed[0].reason, QStringLiteral("subscription status 5: Requested URL failed extended validation."));
    EXPECT_EQ(stayed[1], (LocalSource{file, QStringLiteral("本地文件，不同步")}));
    const QString feedAddress = QStringLiteral("http://quiet.test/要闻");
    const QString sourceId = sourceIdOf(feedAddress);
    ASSERT_FALSE(sourceId.isEmpty()) << "the server's feed was not added here";
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT bt || '|' || gx FROM rssid WHERE id = %1").arg(sourceId)).toString(), QStringLiteral("要闻|-1"));
    // Being read there does not keep a headline out of the database: all 450 are stored, and the
    // 10 read ones arrive with kk = 1.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM newrss WHERE id = '%1'").arg(sourceId)).toInt(), 450);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM newrss WHERE id = '%1' AND kk = 1").arg(sourceId)).toInt(), 10);
    EXPECT_EQ(newItems.cell(NewItems::Title, 1), QStringLiteral("要闻第11条：「要闻」𠮷"));   // oldest unread first
    EXPECT_EQ(newItems.cell(NewItems::SourceName, 1), QStringLiteral("要闻"));
    // The server's 440 unread headlines fill cells 1 to 440, so the fetched items begin at 441.
    EXPECT_EQ(newItems.cell(NewItems::Title, 441), QStringLiteral("本地0"));
    EXPECT_TRUE(sync->lastFailure().kind == SyncFailure::Kind::None);

    // The next pass: nothing new, nothing doubled.
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(storedCount(), 452 + 1);
    // Not asked again, still listed with the server's words.
    EXPECT_EQ(sync->lastLocalSources(), stayed);
}

TEST_F(AccountSyncTest, ThousandsOfNewItemsAreListedASliceATurnOfTheEventLoop)
{
    // One more than two full slices, so that at least three are needed and the last may hold a
    // single row.
    const int headlines = 2 * AccountSync::kRowsToldPerTurn + 1;
    server().insertEntries(server().addQuietFeed(QStringLiteral("快讯")), chineseTitles(QStringLiteral("快讯"), headlines));
    // What NewItems holds at each turn of the loop.
    QList<int> seen;
    QTimer everyTurn;
    QObject::connect(&everyTurn, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.last() != newItems.count())
            seen << newItems.count();
    });
    // With an interval of 0 the timer fires on every turn of the event loop, so it sees the list
    // between two slices. Equal counts in a row are recorded once.
    everyTurn.start(0);

    EXPECT_EQ(pass(), headlines);
    everyTurn.stop();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), headlines);
    // Starts at the second record since each is compared with the one before. A difference above
    // the slice size would mean that more was listed without giving the loop a turn.
    for (qsizetype turn = 1; turn < seen.size(); ++turn)
        EXPECT_LE(seen[turn] - seen[turn - 1], AccountSync::kRowsToldPerTurn) << "turn " << turn;
    EXPECT_EQ(newItems.cell(NewItems::Title, 1), QStringLiteral("快讯第1条：「要闻」𠮷"));
    EXPECT_EQ(newItems.cell(NewItems::Title, headlines), QStringLiteral("快讯第%1条：「要闻」𠮷").arg(headlines));
}

TEST_F(AccountSyncTest, SourcesGoBothWaysAndOnlyAnUntouchedAddedOneFollowsAnUnsubscription)
{
    test::LoopbackHttpServer::Response rss;
    rss.body = test::rssDocumentOf(QStringLiteral("甲"), 2);
    rss.headers = {{"Content-Type", "application/rss+xml"}};
    // Makes the address fetchable for the server, which reaches feeds.test through its proxy; a
    // plain loopback address would be refused.
    server().feeds().setResponse(QStringLiteral("/here.xml"), rss);
    const QString here = QStringLiteral("http://feeds.test/here.xml");
    db.exec(QStringLiteral("INSERT INTO rssid (bt, lj, gx, bs) VALUES ('这里的', '%1', -1, 0)").arg(here));
    server().addQuietFeed(QStringLiteral("那里的"));
    server().addQuietFeed(QStringLiteral("不动的"));

    // One pass works in both directions: the local source is subscribed there and the two quiet
    // feeds are added here, giving three on each side.
    pass();
    EXPECT_EQ(serverFeeds(), (QStringList{here, QStringLiteral("http://quiet.test/不动的"), QStringLiteral("http://quiet.test/那里的")}));
    EXPECT_EQ(db.joined(QStringLiteral("SELECT bt || ':' || gx FROM rssid ORDER BY bt")), QStringLiteral("不动的:-1\n这里的:-1\n那里的:-1"));

    // Unticked here, "不动的" is the user's own now; both go from the server.
    db.exec(QStringLiteral("UPDATE rssid SET gx = 0 WHERE bt = '不动的'"));
    // This pass sees the unticked source while the server still has the feed. The feeds are
    // deleted only afterwards, so the next pass meets two vanished feeds, one changed here and one
    // untouched, and removes only the untouched one.
    pass();
    server().sql(QStringLiteral("DELETE FROM ttrss_feeds WHERE feed_url LIKE 'http://quiet.test/%'"));
    pass();
    EXPECT_EQ(db.joined(QStringLiteral("SELECT bt FROM rssid ORDER BY bt")), QStringLiteral("不动的\n这里的"));

    // Deleted here: unsubscribed there.
    db.exec(QStringLiteral("DELETE FROM rssid WHERE bt = '这里的'"));
    pass();
    EXPECT_FALSE(serverFeeds().contains(here));
}

TEST_F(AccountSyncTest, AnUnsubscriptionCutOffIsAskedAgainAndTheSourceComesNotBack)
{
    const QString here = QStringLiteral("http://feeds.test/gone.xml");
    test::LoopbackHttpServer::Response rss;
    rss.body = test::rssDocumentOf(QStringLiteral("去"), 1);
    server().feeds().setResponse(QStringLiteral("/gone.xml"), rss);
    db.exec(QStringLiteral("INSERT INTO rssid (bt, lj, gx, bs) VALUES ('要删的', '%1', -1, 0)").arg(here));
    pass();
    ASSERT_EQ(serverFeeds(), QStringList{here});

    db.exec(QStringLiteral("DELETE FROM rssid"));
    // Stops the server as the unsubscription is about to go, so the feed is still subscribed there
    // although the source is gone here.
    poster.beforePost = [&](const QByteArray &json) {
        if (json.contains("unsubscribeFeed"))
            server().stopWeb();
    };
    pass();
    poster.beforePost = nullptr;
    server().restartWeb();
    // Two passes on purpose: after the repeated unsubscription, one more shows that the feed is
    // not brought back as a new source.
    pass();
    pass();
    EXPECT_TRUE(serverFeeds().isEmpty());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM rssid")).toInt(), 0);
}

TEST_F(AccountSyncTest, AServerStoppedMidWalkLeavesThePassToTheFetchAndTheNextPassResumesWithoutDoubles)
{
    const qint64 feed = server().addQuietFeed(QStringLiteral("长篇"));
    server().insertEntries(feed, chineseTitles(QStringLiteral("长篇"), 450));
    const QString local = serve(QStringLiteral("/local.xml"), test::rssDocumentOf(QStringLiteral("本地"), 2));
    db.exec(QStringLiteral("INSERT INTO rssid (bt, lj, gx, bs) VALUES ('本地', '%1', -1, 0)").arg(local));
    int pages = 0;
    // Only headline requests count, because the increment stands behind the &&. The first page
    // gets through and the second meets a stopped server.
    poster.beforePost = [&](const QByteArray &json) {
        if (json.contains("getHeadlines") && ++pages == 2)
            server().stopWeb();
    };

    const int listed = pass();
    // Exactly two: after the failed page the walk asks for no other in this pass.
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(listed, 200 + 2);   // the first page, then the fetch of the local source
    EXPECT_NE(sync->lastFailure().kind, SyncFailure::Kind::None);
    EXPECT_EQ(storedCount(), 202);

    poster.beforePost = nullptr;
    server().restartWeb();
    // A new AccountSync has to find the place in the walk from what was saved: 450 less the first
    // page of 200 leaves 250 to list. The local source's two items are already stored and add
    // nothing.
    restart();
    EXPECT_EQ(pass(), 250);
    EXPECT_EQ(storedCount(), 452);
    EXPECT_EQ(storedTitles(), 452);
    EXPECT_EQ(pass(), 0);
}

// The feeds and the walk's first page are asked for at once: either failing
// leaves the pass to the fetch, and the cursor where it was.
TEST_F(AccountSyncTest, EitherHalfOfAnOverlappedPassFailingLeavesItToTheFetchAndTheSourcesStillGoBothWays)
{
    const qint64 feed = server().addQuietFeed(QStringLiteral("并行"));
    server().insertEntries(feed, chineseTitles(QStringLiteral("并行"), 250));
    const QString local = serve(QStringLiteral("/local.xml"), test::rssDocumentOf(QStringLiteral("本地"), 2));
    db.exec(QStringLiteral("INSERT INTO rssid (bt, lj, gx, bs) VALUES ('本地', '%1', -1, 0)").arg(local));
    const auto sourcesHere = [&] { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM rssid")).toInt(); };

    // With the feed list failing, only the two items of the local source are listed. No headline
    // may be lost by this: the following passes must still bring all 250.
    poster.unreachable = [](const QByteArray &json) { return json.contains("getFeeds"); };
    EXPECT_EQ(pass(), 2);
    EXPECT_EQ(sync->lastFailure().kind, SyncFailure::Kind::Unreachable);
    EXPECT_EQ(sourcesHere(), 1);

    // The walk cut off before the server's list came: the list still comes
    // in, and the page fetched before the cut is stored.
    int pages = 0;
    // The two hooks pick different calls: the feed list arrives a second late, while the second
    // headline page fails at once. The walk is thus over before the list is in.
    poster.late = [](const QByteArray &json) { return json.contains("getFeeds"); };
    poster.unreachable = [&](const QByteArray &json) { return json.contains("getHeadlines") && ++pages == 2; };
    EXPECT_EQ(pass(), 200);
    EXPECT_EQ(sync->lastFailure().kind, SyncFailure::Kind::Unreachable);
    EXPECT_EQ(sourcesHere(), 2);

    poster.late = nullptr;
    poster.unreachable = nullptr;
    // 250 less the 200 of the stored page: the cursor moved on by that page and no further.
    EXPECT_EQ(pass(), 50);
    EXPECT_EQ(sync->lastFailure().kind, SyncFailure::Kind::None);
    EXPECT_EQ(storedCount(), 252);
    EXPECT_EQ(storedTitles(), 252);
    EXPECT_EQ(pass(), 0);
}

TEST_F(AccountSyncTest, AWrongPasswordCostsOneLoginAPassAndSaysSo)
{
    // Replaces the right password set by SetUp(); the sync reads it through the same credential
    // store.
    credentials.secrets.insert(SyncAccountFile::passwordKey(), QStringLiteral("passwort"));
    const QString local = serve(QStringLiteral("/local.xml"), test::rssDocumentOf(QStringLiteral("本地"), 2));
    db.exec(QStringLiteral("INSERT INTO rssid (bt, lj, gx, bs) VALUES ('本地', '%1', -1, 0)").arg(local));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The difference is taken for each pass, so the second one shows that a refused login is
        // tried once again in a new pass but not repeated within it.
        const int before = server().apiRequests();
        pass();
        EXPECT_EQ(server().apiRequests() - before, 1);
        EXPECT_EQ(sync->lastFailure().kind, SyncFailure::Kind::WrongLogin);
    }
    // The local source is fetched in spite of the refused login, and the second pass does not
    // double its two items.
    EXPECT_EQ(storedCount(), 2);
}

TEST_F(AccountSyncTest, AnExpiredSessionCostsOneFreshLoginAndThePassGoesThrough)
{
    const qint64 feed = server().addQuietFeed(QStringLiteral("会话"));
    server().insertEntries(feed, chineseTitles(QStringLiteral("会话"), 3));
    pass();
    server().endSessions();
    server().insertEntries(feed, {QStringLiteral("会话过期之后")});
    int logins = 0;
    // Adds 1 for each matching request, as a bool counts as 0 or 1. The quotes are part of the
    // match, so only the whole word as a JSON string counts.
    poster.beforePost = [&](const QByteArray &json) { logins += json.contains("\"login\""); };

    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(sync->lastFailure().kind, SyncFailure::Kind::None);
}

TEST_F(AccountSyncTest, TheAccountForgottenDuringAPassEndsItsSyncAndThePassFetches)
{
    const QString local = serve(QStringLiteral("/local.xml"), test::rssDocumentOf(QStringLiteral("本地"), 2));
    db.exec(QStringLiteral("INSERT INTO rssid (bt, lj, gx, bs) VALUES ('本地', '%1', -1, 0)").arg(local));
    cycle.popupClosed();
    QSignalSpy finished(&cycle, &UpdateCycle::passFinished);
    poster.beforePost = [&](const QByteArray &json) {
        if (json.contains("getFeeds")) {
            // Happens inside the sync's own call to post(), before the request leaves: the account
            // disappears while AccountSync is in the middle of its pass. The file goes first, so
            // that reload() finds no account.
            SyncAccountFile(db.path()).forget();
            sync->reload();
        }
    };
    cycle.onTimer3();
    EXPECT_TRUE(test::waitUntil([&] { return finished.size() == 1; }, 60s));
    EXPECT_EQ(newItems.count(), 2);
    EXPECT_FALSE(sync->hasAccount());
}

TEST_F(AccountSyncTest, ForgettingTheSyncStateRebuildsThePairingWithoutAnotherRow)
{
    const qint64 feed = server().addQuietFeed(QStringLiteral("配对"));
    const QList<qint64> ids = server().insertEntries(feed, chineseTitles(QStringLiteral("配对"), 30));
    pass();
    ASSERT_EQ(storedCount(), 30);

    // Destroyed first so that the state database is not in use when its files are removed. No pass
    // runs until restart() gives the cycle a new supplier.
    sync.reset();
    const QString path = SyncState::pathBeside(db.path());
    // SQLite in WAL mode may keep committed data in the -wal file, so the state is only forgotten
    // when the side files go along with the main one.
    for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
        QFile::remove(file);
    restart();
    // The server offers all 30 unread headlines again, but they are matched to the rows already
    // here: none listed, none stored twice.
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(storedCount(), 30);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM rssid")).toInt(), 1);
    SyncState state(path);
    ASSERT_TRUE(state.open());
    // Each server id must lead to a local item again, or later read marks for it would find no
    // partner.
    for (const qint64 id : ids)
        EXPECT_TRUE(state.itemOf(id).has_value()) << id;
}

TEST_F(AccountSyncTest, AnItemReadThereIsViewedHereAfterTheNextPassAndUnreadAgainClearsNothing)
{
    const qint64 feed = server().addQuietFeed(QStringLiteral("别处"));
    const QList<qint64> ids = server().insertEntries(feed, chineseTitles(QStringLiteral("别处"), 3));
    pass();
    const auto viewed = [&] { return db.joined(QStringLiteral("SELECT bt FROM newrss WHERE kk = 1 ORDER BY bt")); };
    ASSERT_EQ(viewed(), QString());

    markReadThere({ids[1]});
    pass();
    EXPECT_EQ(viewed(), QStringLiteral("别处第2条：「要闻」𠮷"));
    // Makes all entries unread on the server. The read state travels towards "viewed" only, so the
    // local row keeps its mark.
    server().sql(QStringLiteral("UPDATE ttrss_user_entries SET unread = true"));
    pass();
    EXPECT_EQ(viewed(), QStringLiteral("别处第2条：「要闻」𠮷"));
}

TEST_F(AccountSyncTest, AWalkWhoseFirstPageIsFullBroughtTheNewestReadStateAndAsksNoMore)
{
    const qint64 feed = server().addQuietFeed(QStringLiteral("整页"));
    // Brings the account up to date first, so that the pages counted below belong to new entries
    // alone.
    server().insertEntries(feed, chineseTitles(QStringLiteral("旧"), 3));
    pass();
    int pages = 0;
    poster.beforePost = [&](const QByteArray &json) { pages += json.contains("getHeadlines"); };
    // A page and a half new, one of them read there: two pages, the first the newest.
    const QList<qint64> ids = server().insertEntries(feed, chineseTitles(QStringLiteral("新"), 300));
    // The newest entry is the read one, so it is on the first page: 299 of 300 are listed, and 200
    // + 100 make two pages. A third request would mean that the newest page was fetched again for
    // its read state.
    markReadThere({ids.last()});
    EXPECT_EQ(pass(), 299);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(db.joined(QStringLiteral("SELECT bt FROM newrss WHERE kk = 1")), QStringLiteral("新第300条：「要闻」𠮷"));
    // A few new: their page, then the newest page for what was read elsewhere.
    pages = 0;
    // Three entries do not fill a page, so the newest page is asked for separately; that is the
    // second request.
    server().insertEntries(feed, chineseTitles(QStringLiteral("又"), 3));
    EXPECT_EQ(pass(), 3);
    EXPECT_EQ(pages, 2);
    poster.beforePost = nullptr;
}

TEST_F(AccountSyncTest, AReadMarkGoesAtOnceOrWaitsInTheQueueThroughARestart)
{
    const qint64 feed = server().addQuietFeed(QStringLiteral("已读"));
    const QList<qint64> ids = server().insertEntries(feed, chineseTitles(QStringLiteral("已读"), 3));
    pass();
    // itemViewed() names an item by its link, so the link is read from the server for a given
    // entry id.
    const auto linkOf = [&](qint64 id) {
        return server().sql(QStringLiteral("SELECT link FROM ttrss_entries WHERE id = %1").arg(id)).trimmed();
    };

    // Reads the queue from the state file itself. If that cannot be opened the result is {-1}, so
    // the checks for an empty queue fail instead of passing by accident.
    const auto queued = [&] {
        SyncState state(SyncState::pathBeside(db.path()));
        return state.open() ? state.queuedReadMarks() : QList<qint64>{-1};
    };
    // Waits for marksAnswered, which also comes when the server is down; a return from here means
    // that the attempt is over, not that it succeeded.
    const auto markAnswered = [&](const QString &link) {
        QSignalSpy answered(sync.get(), &AccountSync::marksAnswered);
        sync->itemViewed(link);
        EXPECT_TRUE(test::waitUntil([&] { return answered.size() == 1; }, 20s));
    };
    markAnswered(linkOf(ids[0]));
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_FALSE(unreadThere(ids[0]));

    // Refused by a server that is down, the mark stays queued through a restart.
    server().stopWeb();
    markAnswered(linkOf(ids[1]));
    // With the AccountSync gone, the queue checked next can only come from the disk.
    sync.reset();
    EXPECT_EQ(queued(), QList<qint64>{ids[1]});
    server().restartWeb();
    restart();
    // No item is viewed again here: the pass itself delivers the waiting mark.
    pass();
    EXPECT_FALSE(unreadThere(ids[1]));
    // The third item was not opened, so only the marked ids may have changed.
    EXPECT_TRUE(unreadThere(ids[2]));
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(AccountSyncTest, TwoReadersOnOneAccountFollowEachOtherWithoutDoubles)
{
    test::LoopbackHttpServer::Response rss;
    rss.body = test::rssDocument({{QStringLiteral("两地同读：第一条"), QStringLiteral("http://feeds.test/both/1"), QStringLiteral("Mon, 04 Jan 2027 08:00:00 GMT"), {}},
                                  {QStringLiteral("两地同读：第二条"), QStringLiteral("http://feeds.test/both/2"), QStringLiteral("Mon, 04 Jan 2027 09:00:00 GMT"), {}}});
    rss.headers = {{"Content-Type", "application/rss+xml"}};
    server().feeds().setResponse(QStringLiteral("/both.xml"), rss);
    // Both readers share the poster and the server but have their own databases, sync states and
    // NewItems, so they learn of each other only through the account.
    Reader a(server().address(), poster);
    Reader b(server().address(), poster);
    a.db.exec(QStringLiteral("INSERT INTO rssid (bt, lj, gx, bs) VALUES ('两地', 'http://feeds.test/both.xml', -1, 0)"));

    // Added in A: subscribed there by A's pass, the server fetches it, B's pass brings it.
    a.pass();
    server().updateFeeds();
    b.pass();
    EXPECT_EQ(b.sources_(), QStringLiteral("测试频道"));   // named by the server's title for it
    EXPECT_EQ(b.db.scalar(QStringLiteral("SELECT COUNT(*) FROM newrss")).toInt(), 2);

    // Opened in B: viewed in A after A's next pass.
    b.sync->itemViewed(QStringLiteral("http://feeds.test/both/1"));
    // itemViewed() returns before the server has the mark, so the case polls the server's table;
    // A's pass would otherwise run too early to see it.
    EXPECT_TRUE(test::waitUntil([&] { return server().sql(QStringLiteral("SELECT COUNT(*) FROM ttrss_user_entries WHERE unread = false")).trimmed() == u'1'; }, 20s));
    a.pass();
    EXPECT_EQ(a.db.joined(QStringLiteral("SELECT bt FROM newrss WHERE kk = 1")), QStringLiteral("两地同读：第一条"));

    // Ten alternating rounds without a change anywhere: a source or item echoed between the
    // readers would show up as extra rows.
    for (int i = 0; i < 10; ++i) {
        a.pass();
        b.pass();
    }
    for (Reader *reader : {&a, &b}) {
        EXPECT_EQ(reader->db.scalar(QStringLiteral("SELECT COUNT(*) FROM newrss")).toInt(), 2);
        EXPECT_EQ(reader->db.scalar(QStringLiteral("SELECT COUNT(*) FROM rssid")).toInt(), 1);
    }
    EXPECT_EQ(serverFeeds(), QStringList{QStringLiteral("http://feeds.test/both.xml")});

    // Deleted in A: unsubscribed by A's pass, gone from B after B's.
    a.db.exec(QStringLiteral("DELETE FROM rssid"));
    // A has to go first: its pass unsubscribes the feed, and B can only notice that afterwards.
    a.pass();
    b.pass();
    EXPECT_EQ(b.sources_(), QString());
    EXPECT_TRUE(serverFeeds().isEmpty());
}

} // namespace
} // namespace hyt
