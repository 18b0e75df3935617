/*
 * Checks how FeedDiscovery gets from an address to a feed. find is run over real HTTP against a
 * loopback server: it reads the address and, where that is a web page, follows the feed link in it
 * once. findFirst is given several forms of one address and run against a canned fetcher, which
 * lets a test set failures such as a bad certificate and see which addresses were asked. Results
 * arrive by callback from the event loop, so each test waits for one before looking at it.
 */
#include "feeds/FeedDiscovery.h"

#include "feeds/FeedReader.h"
#include "platform/Fetcher.h"
#include "platform/NetworkFetcher.h"
#include "support/FetchFailurePrinter.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/RssBuilder.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QHash>

#include <gtest/gtest.h>

using namespace hyt;
using namespace hyt::test;

namespace {

// Sets just the body; status and headers keep the defaults of Response.
LoopbackHttpServer::Response answer(const QByteArray &body)
{
    LoopbackHttpServer::Response response;
    response.body = body;
    return response;
}

// Builds an HTML page that announces the given addresses as RSS feeds in the order passed in,
// which is what makes "the first feed" well defined.
QByteArray pageOf(std::initializer_list<const char *> feeds)
{
    QByteArray page = "<html><head>";
    for (const char *feed : feeds)
        page += QByteArray("<link rel=\"alternate\" type=\"application/rss+xml\" href=\"") + feed + "\">";
    return page + "</head><body>页</body></html>";
}

// Answers each address with what the test set, through the event loop, and
// records what was asked.
class CannedFetcher : public Fetcher {
public:
    // Cancelling does nothing, so the queued answer is still delivered after a cancel.
    struct Ticket : FetchTicket {
        void cancel() override {}
    };
    std::shared_ptr<FetchTicket> fetch(const QString &address, Done done) override
    {
        // Noted before anything is answered, so the list holds every request in order, including
        // those for addresses without a set answer.
        asked << address;
        // An address that was not set yields a default-constructed FetchResult. The result is
        // copied into the queued call, so changing answers afterwards does not affect a request
        // already made.
        const FetchResult result = answers.value(address);
        // Queued even though this is the same thread: done then runs after fetch has returned and
        // the caller holds its ticket, as with a real network request.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [done, result] { done(result); }, Qt::QueuedConnection);
        return std::make_shared<Ticket>();
    }
    QHash<QString, FetchResult> answers;
    QStringList asked;
};

FetchResult failed(FetchFailure failure)
{
    FetchResult result;
    result.failure = failure;
    // The status is held in two places; copying it keeps them in agreement, as with 404 in both.
    result.httpStatus = failure.httpStatus;
    return result;
}

FetchResult loaded(const QByteArray &body)
{
    FetchResult result;
    result.ok = true;
    result.body = body;
    result.httpStatus = 200;
    return result;
}

} // namespace

// As an OPML import calls it: no one to ask, so the first feed wins.
TEST(FeedDiscovery, WithoutAChooserThePagesFirstFeedIsReadAndAPageAgainIsNotFollowed)
{
    LoopbackHttpServer server;
    server.setResponse(QStringLiteral("/site"), answer(pageOf({"/first.xml", "/second.xml"})));
    server.setResponse(QStringLiteral("/first.xml"), answer(rssDocument({}, QStringLiteral("第一"))));
    // The two pages name each other as their feed. Following links without a limit would go round
    // forever.
    server.setResponse(QStringLiteral("/loop"), answer(pageOf({"/loop2"})));
    server.setResponse(QStringLiteral("/loop2"), answer(pageOf({"/loop"})));
    server.setResponse(QStringLiteral("/feed.xml"), answer(rssDocument({}, QStringLiteral("直接"))));
    server.setResponse(QStringLiteral("/json-site"),
                       answer("<html><head><link rel=\"alternate\" type=\"application/feed+json\" href=\"/feed.json\"></head></html>"));
    server.setResponse(QStringLiteral("/feed.json"), answer(jsonFeedDocument({}, QStringLiteral("JSON 频道"))));
    NetworkFetcher fetcher;
    FeedReader reader(fetcher);

    const struct {
        // path is what the caller asks for, foundPath the address expected in the result. They
        // differ where a page led on to another address, and for /loop the result names /loop2,
        // the last one read.
        const char *path;
        const char *foundPath;
        QString title;   // null: no feed read
        FetchFailure::Kind failure;
    } cases[] = {
        {"/site", "/first.xml", QStringLiteral("第一"), FetchFailure::Kind::None},
        {"/feed.xml", "/feed.xml", QStringLiteral("直接"), FetchFailure::Kind::None},
        {"/json-site", "/feed.json", QStringLiteral("JSON 频道"), FetchFailure::Kind::None},
        {"/loop", "/loop2", {}, FetchFailure::Kind::NotAFeed},
        {"/missing", "/missing", {}, FetchFailure::Kind::HttpStatus},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        std::optional<FeedDiscovery::Found> found;
        // found is declared before the ticket and so outlives it, which matters because the
        // callback writes to it by reference.
        const auto ticket = FeedDiscovery::find(reader, server.url(QLatin1String(c.path)),
                                                [&](FeedDiscovery::Found f) { found = std::move(f); });
        // A fatal assertion, since the lines below dereference found, which stays empty if the
        // wait runs out.
        ASSERT_TRUE(waitUntil([&] { return found.has_value(); }));
        EXPECT_EQ(found->address, server.url(QLatin1String(c.foundPath)));
        EXPECT_EQ(found->failure.kind, c.failure) << ::testing::PrintToString(found->failure);
        EXPECT_FALSE(found->declined);
        // Tests for null and not for empty: {} in the table means that no feed is expected. A
        // document may still be present in that case, but without a channel title.
        if (c.title.isNull())
            EXPECT_TRUE(!found->document || !found->document->hasChannelTitle);
        else
            EXPECT_EQ(found->document ? found->document->channelTitle : QString(), c.title);
    }
    EXPECT_EQ(server.requestCount(QStringLiteral("/second.xml")), 0);
    // Starting from /loop, its link leads to /loop2, whose link back is not followed, so each page
    // is requested exactly once.
    EXPECT_EQ(server.requestCount(QStringLiteral("/loop")), 1);
    EXPECT_EQ(server.requestCount(QStringLiteral("/loop2")), 1);
}

// Only where no server answered the first form is the next one read.
TEST(FeedDiscovery, TheNextFormIsReadOnlyWhenNoServerAnsweredTheOneBefore)
{
    using Kind = FetchFailure::Kind;
    const QString https = QStringLiteral("https://news.example/rss");
    const QString http = QStringLiteral("http://news.example/rss");
    // What decides is whether a server answered, not the kind of failure: "refused" and "cut short
    // after its status" are both Unreachable, but the second carries status 200 and so ends the
    // search.
    const struct {
        const char *trace;
        FetchResult first;
        bool nextRead;
    } cases[] = {
        {"refused", failed({.kind = Kind::Unreachable, .networkError = QNetworkReply::ConnectionRefusedError}), true},
        {"no TLS", failed({.kind = Kind::Unreachable, .networkError = QNetworkReply::SslHandshakeFailedError}), true},
        {"bad certificate", failed({.kind = Kind::BadCertificate, .networkError = QNetworkReply::SslHandshakeFailedError,
                                    .certificateError = QSslError::SelfSignedCertificate}), true},
        {"no answer in time", failed({.kind = Kind::TimedOut, .bound = FetchFailure::Bound::Time}), true},
        {"404", failed({.kind = Kind::HttpStatus, .httpStatus = 404}), false},
        {"cut short after its status", failed({.kind = Kind::Unreachable, .httpStatus = 200,
                                               .networkError = QNetworkReply::RemoteHostClosedError}), false},
        {"too large", failed({.kind = Kind::TooLarge, .bound = FetchFailure::Bound::AnnouncedLength}), false},
        {"no feed", loaded("<html><body>页</body></html>"), false},
        {"a feed", loaded(rssDocument({}, QStringLiteral("安全"))), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trace);
        CannedFetcher fetcher;
        fetcher.answers[https] = c.first;
        // The second form always has a feed ready, so only the outcome of the first decides
        // whether it is asked for.
        fetcher.answers[http] = loaded(rssDocument({}, QStringLiteral("明文")));
        FeedReader reader(fetcher);
        std::optional<FeedDiscovery::Found> found;
        const auto ticket = FeedDiscovery::findFirst(reader, {https, http}, [&](FeedDiscovery::Found f) { found = std::move(f); });
        ASSERT_TRUE(waitUntil([&] { return found.has_value(); }));
        // The whole list is compared, so a repeated request or a needless one for the http form
        // fails the test as well.
        EXPECT_EQ(fetcher.asked, c.nextRead ? (QStringList{https, http}) : QStringList{https});
        EXPECT_EQ(found->address, c.nextRead ? http : https);
        // Where the first form ends the search, the outcome differs from row to row, so just the
        // address is checked for those.
        if (c.nextRead) {
            EXPECT_EQ(found->document ? found->document->channelTitle : QString(), QStringLiteral("明文"));
        }
    }

    // Neither answers: the last form is what was found, with its failure.
    CannedFetcher fetcher;
    // The two forms fail with different network errors, so the error in the result tells which of
    // them it came from.
    fetcher.answers[https] = failed({.kind = Kind::Unreachable, .networkError = QNetworkReply::ConnectionRefusedError});
    fetcher.answers[http] = failed({.kind = Kind::Unreachable, .networkError = QNetworkReply::HostNotFoundError});
    FeedReader reader(fetcher);
    std::optional<FeedDiscovery::Found> found;
    const auto ticket = FeedDiscovery::findFirst(reader, {https, http}, [&](FeedDiscovery::Found f) { found = std::move(f); });
    ASSERT_TRUE(waitUntil([&] { return found.has_value(); }));
    // The address and the failure must belong together: http with HostNotFoundError, not the
    // ConnectionRefusedError met first.
    EXPECT_EQ(found->address, http);
    EXPECT_EQ(found->failure.networkError, QNetworkReply::HostNotFoundError);
}
