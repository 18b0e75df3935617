#include "feeds/FeedDiscovery.h"

#include "feeds/FeedReader.h"
#include "platform/NetworkFetcher.h"
#include "support/FetchFailurePrinter.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/RssBuilder.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

using namespace hyt;
using namespace hyt::test;

namespace {

LoopbackHttpServer::Response answer(const QByteArray &body)
{
    LoopbackHttpServer::Response response;
    response.body = body;
    return response;
}

QByteArray pageOf(std::initializer_list<const char *> feeds)
{
    QByteArray page = "<html><head>";
    for (const char *feed : feeds)
        page += QByteArray("<link rel=\"alternate\" type=\"application/rss+xml\" href=\"") + feed + "\">";
    return page + "</head><body>页</body></html>";
}

} // namespace

// As an OPML import calls it: no one to ask, so the first feed wins.
TEST(FeedDiscovery, WithoutAChooserThePagesFirstFeedIsReadAndAPageAgainIsNotFollowed)
{
    LoopbackHttpServer server;
    server.setResponse(QStringLiteral("/site"), answer(pageOf({"/first.xml", "/second.xml"})));
    server.setResponse(QStringLiteral("/first.xml"), answer(rssDocument({}, QStringLiteral("第一"))));
    server.setResponse(QStringLiteral("/loop"), answer(pageOf({"/loop2"})));
    server.setResponse(QStringLiteral("/loop2"), answer(pageOf({"/loop"})));
    server.setResponse(QStringLiteral("/feed.xml"), answer(rssDocument({}, QStringLiteral("直接"))));
    NetworkFetcher fetcher;
    FeedReader reader(fetcher);

    const struct {
        const char *path;
        const char *foundPath;
        QString title;   // null: no feed read
        FetchFailure::Kind failure;
    } cases[] = {
        {"/site", "/first.xml", QStringLiteral("第一"), FetchFailure::Kind::None},
        {"/feed.xml", "/feed.xml", QStringLiteral("直接"), FetchFailure::Kind::None},
        {"/loop", "/loop2", {}, FetchFailure::Kind::NotAFeed},
        {"/missing", "/missing", {}, FetchFailure::Kind::HttpStatus},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        std::optional<FeedDiscovery::Found> found;
        const auto ticket = FeedDiscovery::find(reader, server.url(QLatin1String(c.path)),
                                                [&](FeedDiscovery::Found f) { found = std::move(f); });
        ASSERT_TRUE(waitUntil([&] { return found.has_value(); }));
        EXPECT_EQ(found->address, server.url(QLatin1String(c.foundPath)));
        EXPECT_EQ(found->failure.kind, c.failure) << ::testing::PrintToString(found->failure);
        EXPECT_FALSE(found->declined);
        if (c.title.isNull())
            EXPECT_TRUE(!found->document || !found->document->hasChannelTitle);
        else
            EXPECT_EQ(found->document ? found->document->channelTitle : QString(), c.title);
    }
    EXPECT_EQ(server.requestCount(QStringLiteral("/second.xml")), 0);
    EXPECT_EQ(server.requestCount(QStringLiteral("/loop")), 1);
    EXPECT_EQ(server.requestCount(QStringLiteral("/loop2")), 1);
}
