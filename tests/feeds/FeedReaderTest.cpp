#include "feeds/FeedReader.h"

#include "platform/NetworkFetcher.h"
#include "support/LoopbackHttpServer.h"
#include "support/Wait.h"

#include <QFile>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace hyt;
using namespace hyt::test;

namespace {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(HYT_FIXTURES_DIR "/feeds/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QList<RssItem> kExpected{
    {QStringLiteral("第一条：经济增长"), QStringLiteral("http://news.example/1"), QStringLiteral("Tue, 22 Dec 2026 08:00:00 +0800"),
     QStringLiteral("记者甲")},
    {QStringLiteral("第二条 <b>“引号”</b> & 'single'"), QStringLiteral("http://news.example/2"), QStringLiteral("2026-12-22 09:00:00"), {}},
    {QStringLiteral("第三条"), QStringLiteral("http://news.example/3"), {}, QStringLiteral("记者丙")},
};

std::optional<RssDocument> readNow(FeedReader &reader, const QString &address)
{
    std::optional<RssDocument> result;
    bool done = false;
    reader.read(address, [&](std::optional<RssDocument> document) {
        result = std::move(document);
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }));
    return result;
}

} // namespace

TEST(FeedReader, ReadsEncodedFeedsFromFilesAndOverHttp)
{
    LoopbackHttpServer server;
    struct Case {
        const char *fixture;
        QByteArray contentType;
    };
    const Case cases[] = {
        {"gb2312-declared.xml", "text/xml"},
        {"gb2312-declared.xml", "text/xml; charset=utf-8"},   // the document's own declaration wins
        {"gb18030-undeclared.xml", "application/rss+xml; charset=GB18030"},
        {"gb18030-undeclared.xml", "text/xml"},               // undeclared and not UTF-8
        {"utf8-plain.xml", "text/xml"},
    };
    NetworkFetcher fetcher;
    FeedReader reader(fetcher);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " as " + c.contentType.toStdString());
        LoopbackHttpServer::Response response;
        response.body = fixture(c.fixture);
        ASSERT_FALSE(response.body.isEmpty());
        response.headers = {{"Content-Type", c.contentType}};
        server.setResponse(QStringLiteral("/feed.xml"), response);

        const auto overHttp = readNow(reader, server.url(QStringLiteral("/feed.xml")));
        ASSERT_TRUE(overHttp.has_value());
        EXPECT_EQ(overHttp->channelTitle, QStringLiteral("新闻频道"));
        EXPECT_EQ(overHttp->items, kExpected);

        const auto fromFile = readNow(reader, QStringLiteral(HYT_FIXTURES_DIR "/feeds/") + QLatin1String(c.fixture));
        ASSERT_TRUE(fromFile.has_value());
        EXPECT_EQ(fromFile->items, kExpected);
    }
}

TEST(FeedReader, NothingIsReadFromFailedLoadsOrMalformedDocuments)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Response truncated;
    truncated.body = fixture("utf8-plain.xml").left(300);
    server.setResponse(QStringLiteral("/truncated.xml"), truncated);
    LoopbackHttpServer::Response error;
    error.status = 500;
    error.body = fixture("utf8-plain.xml");
    server.setResponse(QStringLiteral("/error.xml"), error);

    NetworkFetcher fetcher;
    FeedReader reader(fetcher);
    for (const QString &path : {QStringLiteral("/truncated.xml"), QStringLiteral("/error.xml"), QStringLiteral("/missing.xml")})
        EXPECT_FALSE(readNow(reader, server.url(path)).has_value()) << path.toStdString();
}
