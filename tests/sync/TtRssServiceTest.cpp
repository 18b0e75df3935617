/*
 * Drives the sync service against a real Tiny Tiny RSS instance and checks its logins,
 * subscriptions, paging, read marks and recovery from lost sessions or a stopped server. One
 * server lives for the whole suite, while each case gets its own fetcher and service and so logs
 * in afresh. Entries of earlier cases stay in the shared database, so a case notes the newest
 * entry id before it seeds and then reads only what lies above it.
 */
#include "platform/NetworkFetcher.h"
#include "support/RssBuilder.h"
#include "support/TtRssServer.h"
#include "sync/SyncCalls.h"
#include "sync/TtRssService.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace hyt {
namespace {

using test::TtRssServer;
using Kind = SyncFailure::Kind;

// One server for every case of the suite: it takes seconds to start.
class TtRssServiceTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // A failed start is kept as text instead of thrown, so that SetUp can report the reason in
        // each case.
        try {
            s_server = std::make_unique<TtRssServer>();
            std::cout << "Tiny Tiny RSS started in " << s_server->startMilliseconds() << " ms" << std::endl;
        } catch (const std::exception &e) {
            s_whyNot = e.what();
        }
    }
    static void TearDownTestSuite() { s_server.reset(); }

protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so server() is never
        // reached with a null s_server.
        if (!s_server)
            GTEST_FAIL() << "the sync server cannot start: " << s_whyNot;
        // A case starts with the web side running, whatever the one before it did to it.
        s_server->restartWeb();
    }

    TtRssServer &server() { return *s_server; }
    SyncAccount account(const char *user = TtRssServer::kUser) const
    {
        return {s_server->address(), QString::fromLatin1(user)};
    }
    // The ASSERT returns from this helper only: after a failed login the calling case still runs
    // on, already marked as failed.
    void logIn()
    {
        const SyncFailure why = test::logIn(service, account(), QString::fromLatin1(TtRssServer::kPassword));
        ASSERT_FALSE(why.failed()) << why.detail.toStdString();
    }
    // On an empty table MAX is NULL and COALESCE turns it into 0, a mark below the entries
    // inserted later.
    qint64 newestId() { return server().sql(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM ttrss_entries")).toLongLong(); }
    // Every page from `sinceId`, as a pass walks them.
    QList<Headline> walk(qint64 sinceId, int limit, int *pages = nullptr)
    {
        QList<Headline> all;
        // skip grows by the headlines received, not by limit, because a page may hold fewer than
        // asked for. Stepping by limit would then jump over entries.
        for (int skip = 0, page = 0;; ++page) {
            const test::Page got = test::headlines(service, sinceId, skip, limit);
            EXPECT_FALSE(got.failure.failed()) << got.failure.detail.toStdString();
            EXPECT_LE(got.headlines.size(), TtRssService::kPageCap);
            all += got.headlines;
            skip += int(got.headlines.size());
            // A failure ends the walk with what was gathered so far. The page bound stops a server
            // that keeps reporting more: page counts from 0, so at most 102 requests are made.
            if (!got.more || got.failure.failed() || page > 100) {
                if (pages)
                    *pages = page + 1;
                return all;
            }
        }
    }

    static inline std::unique_ptr<TtRssServer> s_server;
    static inline std::string s_whyNot;
    NetworkFetcher fetcher;
    // Members are built in declaration order and destroyed in reverse, so fetcher must stay above
    // service, which is constructed from it.
    TtRssService service{fetcher};
};

TEST_F(TtRssServiceTest, LogsInOrSaysWhyNot)
{
    const struct {
        const char *name;
        const char *user;
        const char *password;
        Kind kind;
    } cases[] = {
        {"right", TtRssServer::kUser, TtRssServer::kPassword, Kind::None},
        {"wrong password", TtRssServer::kUser, "passwort", Kind::WrongLogin},
        {"no such user", "nobody", TtRssServer::kPassword, Kind::WrongLogin},
        {"API off", TtRssServer::kNoApiUser, TtRssServer::kPassword, Kind::ApiDisabled},
    };
    // All rows share one service, and the right login comes first: the later rows must still
    // report their own failure after a login that worked.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::logIn(service, account(c.user), QString::fromLatin1(c.password)).kind, c.kind);
    }
}

TEST_F(TtRssServiceTest, SubscribesListsAndUnsubscribesAFeedTheServerFetches)
{
    const QByteArray rss = test::rssDocument({
        {QStringLiteral("春节联欢晚会今晚播出"), QStringLiteral("http://feeds.test/a/1"), QStringLiteral("Mon, 04 Jan 2027 08:00:00 GMT"), {}},
        {QStringLiteral("北京迎来第一场雪"), QStringLiteral("http://feeds.test/a/2"), QStringLiteral("Mon, 04 Jan 2027 09:00:00 GMT"), {}},
    });
    test::LoopbackHttpServer::Response feed;
    feed.body = rss;
    feed.headers = {{"Content-Type", "application/rss+xml"}};
    // The response is registered by path alone and must be in place before the subscription that
    // asks for it.
    server().feeds().setResponse(QStringLiteral("/a.xml"), feed);
    logIn();
    const qint64 before = newestId();
    const QString address = QStringLiteral("http://feeds.test/a.xml");

    const auto [feedId, added] = test::subscribe(service, address);
    ASSERT_FALSE(added.failed()) << added.detail.toStdString();
    EXPECT_GT(feedId, 0);
    // Subscribing again to the same address counts as success and gives back the same feed id.
    const auto [again, already] = test::subscribe(service, address);
    EXPECT_FALSE(already.failed());
    EXPECT_EQ(again, feedId);
    const auto [feeds, listed] = test::feedsOf(service);
    ASSERT_FALSE(listed.failed());
    EXPECT_TRUE(std::any_of(feeds.begin(), feeds.end(), [&](const ServerFeed &f) { return f.id == feedId && f.address == address; }));

    // The walk below expects both entries, so the server has to update its feeds first.
    server().updateFeeds();
    QSet<QString> titles;
    for (const Headline &h : walk(before, 200)) {
        EXPECT_EQ(h.feedId, feedId);
        titles.insert(h.title);
    }
    EXPECT_EQ(titles, (QSet<QString>{QStringLiteral("春节联欢晚会今晚播出"), QStringLiteral("北京迎来第一场雪")}));

    EXPECT_FALSE(test::unsubscribe(service, feedId).failed());
    const auto after = test::feedsOf(service).first;
    EXPECT_FALSE(std::any_of(after.begin(), after.end(), [&](const ServerFeed &f) { return f.id == feedId; }));
    // No response was set for this path, so the subscription is expected to be refused.
    EXPECT_EQ(test::subscribe(service, QStringLiteral("http://feeds.test/missing.xml")).second.kind, Kind::Refused);
}

TEST_F(TtRssServiceTest, PagesThroughMoreThanAPageOfHeadlines)
{
    const qint64 feed = server().addQuietFeed(QStringLiteral("大量条目"));
    const qint64 before = newestId();
    QStringList titles;
    // 𠮷 lies outside the Basic Multilingual Plane: two UTF-16 units and four UTF-8 bytes, which
    // the title must survive unchanged.
    for (int i = 1; i <= 450; ++i)
        titles << QStringLiteral("第%1条：「新闻」标题 ⸺ 𠮷").arg(i);
    const QList<qint64> ids = server().insertEntries(feed, titles);
    logIn();

    int pages = 0;
    const QList<Headline> all = walk(before, 500, &pages);
    // 500 are asked for, yet 450 entries take three pages: full pages of 200 would give 200, 200
    // and 50.
    EXPECT_EQ(pages, 3);
    QList<qint64> seen;
    for (const Headline &h : all) {
        seen.append(h.id);
        // ids and titles run in parallel, so the position of an id finds its title whatever order
        // the pages come in.
        const qsizetype at = ids.indexOf(h.id);
        ASSERT_GE(at, 0);
        EXPECT_EQ(h.title, titles.at(at));
        EXPECT_EQ(h.feedId, feed);
        EXPECT_TRUE(h.unread);
    }
    // Comparing the sorted list with ids catches both a headline missed between pages and one
    // delivered twice.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, ids);
    // Above the newest id there is nothing.
    EXPECT_TRUE(walk(ids.last(), 200).isEmpty());
}

TEST_F(TtRssServiceTest, MarkedReadHeadlinesComeBackRead)
{
    const qint64 feed = server().addQuietFeed(QStringLiteral("已读"));
    const qint64 before = newestId();
    const QList<qint64> ids = server().insertEntries(feed, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    logIn();
    // The middle entry is left out to show that only the ids named change.
    ASSERT_FALSE(test::markRead(service, {ids[0], ids[2]}).failed());
    QMap<qint64, bool> unread;
    for (const Headline &h : walk(before, 200))
        unread[h.id] = h.unread;
    EXPECT_EQ(unread, (QMap<qint64, bool>{{ids[0], false}, {ids[1], true}, {ids[2], false}}));
}

// The session gone (expired, or the server's sessions cleared): one fresh login, then the call.
TEST_F(TtRssServiceTest, AnExpiredSessionIsRenewedWithOneLogin)
{
    logIn();
    server().endSessions();
    // Counted after the first login, so that only the requests of the renewal are measured.
    const int before = server().apiRequests();
    const auto [feeds, why] = test::feedsOf(service);
    EXPECT_FALSE(why.failed()) << why.detail.toStdString();
    // Refused, the login, and the call again.
    EXPECT_EQ(server().apiRequests() - before, 3);
}

TEST_F(TtRssServiceTest, AServerStoppedMidPassIsUnreachableThenBack)
{
    const qint64 feed = server().addQuietFeed(QStringLiteral("中断"));
    const qint64 before = newestId();
    // 250 entries with pages of 200 leave 50 for the second page, the one the stop interrupts.
    server().insertEntries(feed, QStringList(250, QStringLiteral("停")));
    logIn();
    const test::Page first = test::headlines(service, before, 0, 200);
    ASSERT_TRUE(first.more);
    server().stopWeb();
    EXPECT_EQ(test::headlines(service, before, 200, 200).failure.kind, Kind::Unreachable);
    server().restartWeb();
    // The same skip is asked for again on the same service, with no logIn() by the case in
    // between.
    const test::Page second = test::headlines(service, before, 200, 200);
    EXPECT_FALSE(second.failure.failed());
    EXPECT_EQ(second.headlines.size(), 50);
    EXPECT_FALSE(second.more);
}

} // namespace
} // namespace hyt
