/*
 * Checks how the two ways of loading through NetworkFetcher differ: fetchForPass sends stored
 * validators back and honours Retry-After, while fetch does neither. load runs one request of
 * either kind to its end, feed and busy build the server's answers, and the request heads and
 * counts kept by the loopback server show what was really sent. The validator and Retry-After
 * tests give each case its own server and fetcher, because a fetcher carries state from one pass
 * load to the next.
 */
#include "platform/FetchCourtesy.h"
#include "platform/NetworkFetcher.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/Wait.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace hyt {
namespace {

using test::LoopbackHttpServer;
using test::waitUntil;
using Response = LoopbackHttpServer::Response;

const QByteArray kFeed = QByteArray("<rss version=\"2.0\"><channel><title>t</title>") + QByteArray(4000, ' ')
    + "</channel></rss>";

enum class Kind { Plain, Pass };

FetchResult load(NetworkFetcher &fetcher, const QString &address, Kind kind)
{
    // Filled by the callback, which ends the wait below while ticket is still in scope. After 30
    // seconds without an answer the expectation fails and a default FetchResult is returned.
    std::optional<FetchResult> result;
    const auto done = [&](const FetchResult &r) { result = r; };
    auto ticket = kind == Kind::Pass ? fetcher.fetchForPass(address, done) : fetcher.fetch(address, done);
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 30s)) << address.toStdString();
    return result.value_or(FetchResult{});
}

Response feed(QByteArray etag, QByteArray lastModified)
{
    Response r;
    r.body = kFeed;
    r.headers = {{"Content-Type", "application/rss+xml"}};
    r.etag = std::move(etag);
    r.lastModified = std::move(lastModified);
    return r;
}

Response busy(int status, const QByteArray &retryAfter)
{
    Response r;
    r.status = status;
    r.body = "busy";
    // An empty value leaves the header out altogether, which is a different case from a header
    // whose value cannot be read, such as "soon".
    if (!retryAfter.isEmpty())
        r.headers = {{"Retry-After", retryAfter}};
    return r;
}

} // namespace

TEST(PoliteFetch, PassLoadsAskWithTheValidatorsOfTheLastPassLoad)
{
    struct Case {
        const char *name;
        Response response;
        const char *sentHeader;   // what the second pass load must carry; null: none
        bool unchanged;
    };
    // With neither validator there is nothing to ask with, so the last case gets its full body a
    // second time. The weak tag in "both" must go back exactly as received, W/ prefix included.
    const Case cases[] = {
        {"etag", feed("\"v1\"", {}), "If-None-Match: \"v1\"", true},
        {"lastModified", feed({}, "Tue, 22 Dec 2026 08:00:00 GMT"), "If-Modified-Since: Tue, 22 Dec 2026 08:00:00 GMT", true},
        {"both", feed("W/\"v2\"", "Tue, 22 Dec 2026 08:00:00 GMT"), "If-None-Match: W/\"v2\"", true},
        {"none", feed({}, {}), nullptr, false},
    };
    for (const Case &c : cases) {
        LoopbackHttpServer server;
        server.setResponse(QStringLiteral("/feed"), c.response);
        const QString address = server.url(QStringLiteral("/feed"));
        NetworkFetcher fetcher;

        // Plain loads (showing a source, the add row's probe) neither send nor keep validators.
        EXPECT_TRUE(load(fetcher, address, Kind::Plain).ok) << c.name;
        const FetchResult first = load(fetcher, address, Kind::Pass);
        EXPECT_TRUE(first.ok && !first.notModified) << c.name;
        EXPECT_EQ(first.body, kFeed) << c.name;
        // The plain load before this one was given the same validators, so the absence of any If-
        // header shows that it kept none.
        EXPECT_FALSE(server.lastRequestHead(QStringLiteral("/feed")).contains("If-")) << c.name;

        const FetchResult second = load(fetcher, address, Kind::Pass);
        const QByteArray head = server.lastRequestHead(QStringLiteral("/feed"));
        if (c.sentHeader)
            EXPECT_TRUE(head.contains(c.sentHeader)) << c.name << "\n" << head.toStdString();
        else
            EXPECT_FALSE(head.contains("If-")) << c.name;
        EXPECT_TRUE(second.ok) << c.name;
        EXPECT_EQ(second.notModified, c.unchanged) << c.name;
        // An unchanged answer counts as ok but has an empty body, so a caller has to look at
        // notModified before it takes the body for the feed.
        EXPECT_EQ(second.body, c.unchanged ? QByteArray() : kFeed) << c.name;

        // By now the pass loads have had validators to keep, where the case has any. A plain load
        // must still ask without them, or it could get an empty answer with nothing to show.
        const FetchResult shown = load(fetcher, address, Kind::Plain);
        EXPECT_TRUE(shown.ok && !shown.notModified) << c.name;
        EXPECT_EQ(shown.body, kFeed) << c.name;
        EXPECT_FALSE(server.lastRequestHead(QStringLiteral("/feed")).contains("If-")) << c.name;
    }
}

// The media types asked for are the layers above's; anything when none are given.
TEST(PoliteFetch, EveryRequestNamesTheProgramAndAsksForWhatItWasGiven)
{
    LoopbackHttpServer server;
    server.setResponse(QStringLiteral("/feed"), feed({}, {}));
    NetworkFetcher given(NetworkFetcher::Limits{}, "application/x-test, text/xml;q=0.9, */*;q=0.5");
    NetworkFetcher plain;
    const std::pair<NetworkFetcher *, QByteArray> cases[] = {
        {&given, "application/x-test, text/xml;q=0.9, */*;q=0.5"},
        {&plain, "*/*"},
    };
    for (const auto &[fetcher, accept] : cases) {
        for (Kind kind : {Kind::Plain, Kind::Pass}) {
            load(*fetcher, server.url(QStringLiteral("/feed")), kind);
            const QByteArray head = server.lastRequestHead(QStringLiteral("/feed"));
            EXPECT_TRUE(head.contains("User-Agent: Mozilla/5.0 (compatible; hongyuetai/")) << head.toStdString();
            // The line breaks at both ends make this match the whole header line, so a value with
            // something added before or after it fails.
            EXPECT_TRUE(head.contains("\r\nAccept: " + accept + "\r\n")) << head.toStdString();
        }
    }
}

TEST(PoliteFetch, RetryAfterHoldsPassLoadsBackUntilItsTimeAtMostADay)
{
    // The date cases name absolute times, so their expected holds are counted from this fixed
    // moment: 10:05:00 less 10:00:00 is 300 seconds.
    const QDateTime start(QDate(2026, 12, 24), QTime(10, 0), QTimeZone::utc());
    struct Case {
        const char *name;
        Response answer;
        qint64 heldSeconds;   // 0: not held at all
    };
    // Only 429 and 503 hold a load back; 500 with the same "120" does not. 864000 seconds is ten
    // days and is cut to 86400. 9223372036854775808 is one more than a signed 64-bit integer
    // holds, and must be cut to a day as well, not read as nonsense. The value with leading zeros
    // is longer still but means 90, so the number of digits alone cannot decide that a value is
    // too large.
    const Case cases[] = {
        {"429 seconds", busy(429, "120"), 120},
        {"503 seconds", busy(503, "60"), 60},
        {"503 http date", busy(503, "Thu, 24 Dec 2026 10:05:00 GMT"), 300},
        // The obsolete forms: a two-digit year is this century's, not 1926.
        {"503 RFC 850 date", busy(503, "Thursday, 24-Dec-26 10:10:00 GMT"), 600},
        {"503 asctime date", busy(503, "Thu Dec 24 10:02:00 2026"), 120},
        {"over a day", busy(429, "864000"), 24 * 3600},
        // Past any integer type: still a number of seconds, so a day.
        {"past 64 bits", busy(429, "99999999999999999999999"), 24 * 3600},
        {"just past 64 bits", busy(503, "9223372036854775808"), 24 * 3600},
        {"leading zeros", busy(503, "000000000000000000000000090"), 90},
        {"zero", busy(503, "0"), 0},
        {"negative", busy(503, "-99999999999999999999999"), 0},
        {"503 without Retry-After", busy(503, {}), 0},
        {"500 with Retry-After", busy(500, "120"), 0},
        {"a date gone by", busy(503, "Wed, 23 Dec 2026 10:00:00 GMT"), 0},
        {"nonsense", busy(429, "soon"), 0},
    };
    for (const Case &c : cases) {
        LoopbackHttpServer server;
        server.setResponse(QStringLiteral("/feed"), c.answer);
        const QString address = server.url(QStringLiteral("/feed"));
        NetworkFetcher fetcher;
        QDateTime now = start;
        // The lambda reads now by reference, so assigning to now moves the fetcher's clock and a
        // hold of a whole day is tested without waiting.
        fetcher.setClock([&] { return now; });

        const FetchResult refused = load(fetcher, address, Kind::Pass);
        EXPECT_FALSE(refused.ok) << c.name;
        EXPECT_EQ(refused.failure.kind, FetchFailure::Kind::HttpStatus) << c.name;
        EXPECT_EQ(refused.failure.httpStatus, c.answer.status) << c.name;
        EXPECT_EQ(refused.httpStatus, c.answer.status) << c.name;

        // From here on the server would answer with the feed, so a pass load that still fails was
        // stopped by the fetcher itself.
        server.setResponse(QStringLiteral("/feed"), feed({}, {}));
        if (c.heldSeconds > 0) {
            // One second short of the end: with "120" the load at 10:01:59 is still held, and the
            // one at 10:02:00 below goes through.
            now = start.addSecs(c.heldSeconds - 1);
            const FetchResult held = load(fetcher, address, Kind::Pass);
            EXPECT_EQ(held.failure.kind, FetchFailure::Kind::HeldBack) << c.name;
            // The count is still that of the refused load, so the held one never reached the
            // server.
            EXPECT_EQ(server.requestCount(QStringLiteral("/feed")), 1) << c.name;
            // The user showing the source is not held back.
            EXPECT_TRUE(load(fetcher, address, Kind::Plain).ok) << c.name;
            EXPECT_EQ(server.requestCount(QStringLiteral("/feed")), 2) << c.name;
        }
        // The hold ends at its exact second, not after it. Where heldSeconds is 0 this is start
        // again, so a pass load must succeed at the very moment of the refusal.
        now = start.addSecs(c.heldSeconds);
        EXPECT_TRUE(load(fetcher, address, Kind::Pass).ok) << c.name;
    }
}

} // namespace hyt
