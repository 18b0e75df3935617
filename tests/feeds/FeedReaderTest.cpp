/*
 * Feeds in several formats and encodings are put through a FeedReader, and the document that comes
 * out is compared with items written here by hand. Most bodies go up on a loopback HTTP server
 * first. readNow then turns the reader's callback into a plain return value, and
 * expectReadEitherWay does that for the HTTP address and again for the fixture's file. The last
 * test drives the reader directly, with a parse function of its own, to show that reading for a
 * pass and reading to add do not wait for each other.
 */
#include "feeds/FeedReader.h"

#include "platform/NetworkFetcher.h"
#include "support/LoopbackHttpServer.h"
#include "support/RssBuilder.h"
#include "support/Wait.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace hyt;
using namespace hyt::test;

namespace {

// Bytes of a file in the fixtures' feeds directory, undecoded, since the encoding is part of what
// is tested. A file that cannot be opened gives an empty array, which serveFixture turns into a
// failure.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(HYT_FIXTURES_DIR "/feeds/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the fixtures of the first test must give whatever their encoding. Dates are compared as
// text in the feed's own form, so the first two differ in style, and a missing date or author is
// an empty string.
const QList<RssItem> kExpected{
    {QStringLiteral("第一条：经济增长"), QStringLiteral("http://news.example/1"), QStringLiteral("Tue, 22 Dec 2026 08:00:00 +0800"),
     QStringLiteral("记者甲")},
    {QStringLiteral("第二条 <b>“引号”</b> & 'single'"), QStringLiteral("http://news.example/2"), QStringLiteral("2026-12-22 09:00:00"), {}},
    {QStringLiteral("第三条"), QStringLiteral("http://news.example/3"), {}, QStringLiteral("记者丙")},
};

// Serves the fixture at /feed.xml with the given Content-Type.
void serveFixture(LoopbackHttpServer &server, const char *name, const QByteArray &contentType)
{
    LoopbackHttpServer::Response response;
    response.body = fixture(name);
    // A fatal assertion leaves this helper only. Callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // so that the test stops too.
    ASSERT_FALSE(response.body.isEmpty());
    response.headers = {{"Content-Type", contentType}};
    server.setResponse(QStringLiteral("/feed.xml"), response);
}

// Makes a blocking call of readToAdd by waiting until its callback has run. A timeout also returns
// nullopt, but the EXPECT records a failure, so a test that expects nothing to be read cannot pass
// on a read that never answered.
std::optional<RssDocument> readNow(FeedReader &reader, const QString &address)
{
    std::optional<RssDocument> result;
    bool done = false;
    // The callback writes to locals by reference. The ticket is declared after them, so it is
    // destroyed before they are, and it is held for the whole wait.
    auto ticket = reader.readToAdd(address, [&](FeedReader::Added added) {
        result = std::move(added.document);
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }));
    return result;
}

// The fixture read over HTTP, served with `contentType`, and from its file, alike.
void expectReadEitherWay(FeedReader &reader, LoopbackHttpServer &server, const char *fixture,
                         const QByteArray &contentType, RssDocument::Format format, const QString &title,
                         const QList<RssItem> &items)
{
    SCOPED_TRACE(std::string(fixture) + " as " + contentType.toStdString());
    ASSERT_NO_FATAL_FAILURE(serveFixture(server, fixture, contentType));
    const auto overHttp = readNow(reader, server.url(QStringLiteral("/feed.xml")));
    // From a file there is no Content-Type to go by, so the encoding has to be found from the
    // bytes themselves.
    const auto fromFile = readNow(reader, QStringLiteral(HYT_FIXTURES_DIR "/feeds/") + QLatin1String(fixture));
    // HTTP result first, then the file's. A missing document ends the check there, before anything
    // is dereferenced.
    for (const auto &document : {overHttp, fromFile}) {
        ASSERT_TRUE(document.has_value());
        EXPECT_EQ(document->format, format);
        EXPECT_EQ(document->channelTitle, title);
        EXPECT_EQ(document->items, items);
    }
}

} // namespace

TEST(FeedReader, ReadsEncodedFeedsFromFilesAndOverHttp)
{
    LoopbackHttpServer server;
    struct Case {
        const char *fixture;
        QByteArray contentType;
    };
    // Pairs of bytes and header that must come to the same items. The gb2312 document is sent with
    // no charset and with a wrong one, the gb18030 document with its charset and with none.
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
        ASSERT_NO_FATAL_FAILURE(serveFixture(server, c.fixture, c.contentType));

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
    // 300 bytes are too few for the fixture's three items, so the XML breaks off before its
    // closing tags. Items complete up to that point must not be returned either.
    truncated.body = fixture("utf8-plain.xml").left(300);
    server.setResponse(QStringLiteral("/truncated.xml"), truncated);
    LoopbackHttpServer::Response error;
    error.status = 500;
    // The body is a whole, readable feed, so the 500 status alone must make the read come to
    // nothing.
    error.body = fixture("utf8-plain.xml");
    server.setResponse(QStringLiteral("/error.xml"), error);

    NetworkFetcher fetcher;
    FeedReader reader(fetcher);
    // No response was set for /missing.xml, which covers an address the server does not know.
    for (const QString &path : {QStringLiteral("/truncated.xml"), QStringLiteral("/error.xml"), QStringLiteral("/missing.xml")})
        EXPECT_FALSE(readNow(reader, server.url(path)).has_value()) << path.toStdString();
}

TEST(FeedReader, ReadsAtomRss1AndJsonFeedsInAnyEncodingFromFilesAndOverHttp)
{
    const QString editors = QStringLiteral("编辑部");
    // Markup in a title stays as text: the first keeps its b tags and its &amp;amp; as written,
    // while the second has a bare ampersand.
    const QList<RssItem> atomItems{
        {QStringLiteral("第一条 <b>经济</b> &amp; 增长"), QStringLiteral("http://news.example/atom/1.html"),
         QStringLiteral("2026-12-22T08:00:00+08:00"), QStringLiteral("记者甲")},
        {QStringLiteral("第二条：“引号” & 'single'"), QStringLiteral("http://news.example/other/2.html"),
         QStringLiteral("2026-12-22T09:00:00Z"), editors},
        {QStringLiteral("第三条 粗体"), QStringLiteral("http://elsewhere.example/3"), QStringLiteral("2026-12-22T10:00:00+08:00"),
         editors},
        {QStringLiteral("第四条"), QStringLiteral("http://news.example/atom/4.html"), {}, editors},
    };
    const QList<RssItem> rss1Items{
        {QStringLiteral("第一条：经济增长"), QStringLiteral("http://news.example/1"), QStringLiteral("2026-12-22T08:00:00+08:00"),
         QStringLiteral("记者甲")},
        {QStringLiteral("第二条 <b>“引号”</b>"), QStringLiteral("http://news.example/2"), {}, {}},
    };
    // An item with no title takes the start of its text: the second title is exactly 60 characters
    // followed by an ellipsis. The last item is empty in each field and still holds its place, so
    // the list has four entries.
    const QList<RssItem> jsonItems{
        {QStringLiteral("JSON 第一条 <b>经济</b> &amp; 增长"), QStringLiteral("http://news.example/json/1.html"),
         QStringLiteral("2026-12-22T08:00:00+08:00"), QStringLiteral("记者甲")},
        {QStringLiteral("第二条没有标题，只有正文：正文很长很长，读者只看开头的六十个字，后面的字都用省略号代替，不在新闻列表里显示出来。读者点开…"), QStringLiteral("http://elsewhere.example/2"), QStringLiteral("2026-12-22T01:00:00Z"), editors},
        {QStringLiteral("第三条"), QStringLiteral("http://news.example/other/3.html"), {}, QStringLiteral("记者丙")},
        {},
    };
    struct Case {
        const char *fixture;
        QByteArray contentType;
        RssDocument::Format format;
    };
    // Two headers name a charset that the body contradicts: utf-8 for the GBK Atom feed and gbk
    // for the JSON feed. Both must read the same as with a plain header.
    const Case cases[] = {
        {"atom-gbk-declared.xml", "application/atom+xml", RssDocument::Format::Atom},
        {"atom-gbk-declared.xml", "application/atom+xml; charset=utf-8", RssDocument::Format::Atom},
        {"atom-utf8.xml", "text/xml", RssDocument::Format::Atom},
        {"rss1-gb2312-declared.xml", "application/rdf+xml", RssDocument::Format::Rss1},
        {"rss1-utf8-undeclared.xml", "application/rdf+xml; charset=utf-8", RssDocument::Format::Rss1},
        {"jsonfeed-1.1.json", "application/feed+json", RssDocument::Format::JsonFeed},
        {"jsonfeed-1.1.json", "application/json; charset=gbk", RssDocument::Format::JsonFeed},
    };
    // Keyed by format, not by fixture, so the GBK and UTF-8 Atom files must give identical items,
    // as must the two RSS 1.0 files. A case with a new format needs an entry here, because at()
    // throws without one.
    const std::map<RssDocument::Format, std::pair<QString, QList<RssItem>>> expected{
        {RssDocument::Format::Atom, {QStringLiteral("新闻频道（Atom）"), atomItems}},
        {RssDocument::Format::Rss1, {QStringLiteral("新闻频道（RDF）"), rss1Items}},
        {RssDocument::Format::JsonFeed, {QStringLiteral("新闻频道（JSON）"), jsonItems}},
    };
    LoopbackHttpServer server;
    NetworkFetcher fetcher;
    FeedReader reader(fetcher);
    for (const Case &c : cases) {
        const auto &[title, items] = expected.at(c.format);
        expectReadEitherWay(reader, server, c.fixture, c.contentType, c.format, title, items);
    }
}

TEST(FeedReader, RelativeItemLinksResolveAgainstTheAddressTheFeedCameFrom)
{
    // The same three links as Atom and as RSS: relative to the directory, relative to the host,
    // and complete. The items have nothing but a link and must still be kept.
    const QByteArray bodies[] = {
        "<feed xmlns='http://www.w3.org/2005/Atom'><entry><link href='a/1'/></entry>"
        "<entry><link href='/b'/></entry><entry><link href='http://e.test/c'/></entry></feed>",
        "<rss version='2.0'><channel><item><link>a/1</link></item><item><link>/b</link></item>"
        "<item><link>http://e.test/c</link></item></channel></rss>",
    };
    for (const QByteArray &body : bodies) {
        SCOPED_TRACE(body.toStdString());
        LoopbackHttpServer server;
        LoopbackHttpServer::Response response;
        response.body = body;
        // The feed sits in a subdirectory so that the two relative forms differ: a/1 becomes
        // /news/a/1, while /b goes to the root as /b.
        server.setResponse(QStringLiteral("/news/feed.xml"), response);
        NetworkFetcher fetcher;
        FeedReader reader(fetcher);

        const auto document = readNow(reader, server.url(QStringLiteral("/news/feed.xml")));
        ASSERT_TRUE(document.has_value());
        ASSERT_EQ(document->items.size(), 3);
        EXPECT_EQ(document->items[0].link, server.url(QStringLiteral("/news/a/1")));
        EXPECT_EQ(document->items[1].link, server.url(QStringLiteral("/b")));
        EXPECT_EQ(document->items[2].link, QStringLiteral("http://e.test/c"));
    }
}

// Older formats real feeds still use, one of them in GBK bytes that declare UTF-8.
TEST(FeedReader, ReadsAtom03AndRss090FeedsFromFilesAndOverHttp)
{
    const QString editors = QStringLiteral("编辑部");
    // The second entry has no link. It must stay empty and not resolve to the address of the feed
    // itself.
    const QList<RssItem> atom03Items{
        {QStringLiteral("第一条：经济增长"), QStringLiteral("http://news.example/old/1.html"),
         QStringLiteral("2026-12-22T09:00:00+08:00"), QStringLiteral("记者甲")},
        {QStringLiteral("第二条"), {}, QStringLiteral("2026-12-22T10:00:00+08:00"), editors},
    };
    const QList<RssItem> rss090Items{
        {QStringLiteral("第一条：经济增长"), QStringLiteral("http://news.example/1"), {}, {}},
        {QStringLiteral("第二条"), QStringLiteral("http://news.example/2"), {}, {}},
    };
    // The older formats report the format of their successors: Atom 0.3 as Atom, RSS 0.90 as Rss1.
    // In the second case the header repeats the document's wrong UTF-8 claim, and the GBK bytes
    // must still be recognised.
    const struct {
        const char *fixture;
        QByteArray contentType;
        RssDocument::Format format;
        const char *title;
        QList<RssItem> items;
    } cases[] = {
        {"atom03-gbk-declared-utf8.xml", "application/atom+xml", RssDocument::Format::Atom, "旧版频道（Atom 0.3）", atom03Items},
        {"atom03-gbk-declared-utf8.xml", "application/atom+xml; charset=utf-8", RssDocument::Format::Atom,
         "旧版频道（Atom 0.3）", atom03Items},
        {"rss090-utf8.xml", "application/rdf+xml", RssDocument::Format::Rss1, "旧版频道（RSS 0.90）", rss090Items},
    };
    LoopbackHttpServer server;
    NetworkFetcher fetcher;
    FeedReader reader(fetcher);
    for (const auto &c : cases)
        expectReadEitherWay(reader, server, c.fixture, c.contentType, c.format, QString::fromUtf8(c.title), c.items);
}

// A page a person gave to add may take long to read; the passes, stored on
// the worker, go on meanwhile.
TEST(FeedReader, APassIsReadWhileAnAddStillReadsItsPage)
{
    std::atomic<bool> pageHeld{false};
    std::atomic<bool> releasePage{false};
    // Stands in for the reader's own parsing and holds back the page alone; the feed's address
    // does not end in page.html and goes straight to readBytes. The flags are atomic because the
    // test thread uses them while a parse is under way on another thread.
    const FeedReader::Parse parse = [&](const QByteArray &bytes, const QByteArray &charset, const QString &address,
                                        QString *error) {
        if (address.endsWith(QLatin1String("page.html"))) {
            pageHeld = true;
            // This loop has no time limit, so the reading thread stays here until the test sets
            // releasePage.
            while (!releasePage)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return FeedReader::readBytes(bytes, charset, address, error);
    };
    LoopbackHttpServer server;
    LoopbackHttpServer::Response page;
    page.body = "<html><head><link rel=alternate type=application/rss+xml href=/feed.xml></head></html>";
    server.setResponse(QStringLiteral("/page.html"), page);
    LoopbackHttpServer::Response feed;
    feed.body = rssDocumentOf(QStringLiteral("pass"), 2);
    server.setResponse(QStringLiteral("/feed.xml"), feed);
    NetworkFetcher fetcher;
    FeedReader reader(fetcher, parse);

    std::optional<FeedReader::Added> added;
    auto adding = reader.readToAdd(server.url(QStringLiteral("/page.html")), [&](FeedReader::Added a) { added = std::move(a); });
    ASSERT_TRUE(waitUntil([&] { return pageHeld.load(); }));
    // -1 means no answer yet. An unread document answers 0, so a failed read ends the wait below
    // and is told apart from a pass that is stuck.
    int passItems = -1;
    auto passing = reader.readForPass<int>(
        server.url(QStringLiteral("/feed.xml")), [](FeedRead &read) { return read.document ? int(read.document->items.size()) : 0; },
        [&](int &items) { passItems = items; });
    // Kept in a variable and judged only after the page is released, so that a failure here does
    // not leave the reading thread held.
    const bool passRead = waitUntil([&] { return passItems >= 0; }, std::chrono::seconds(3));
    releasePage = true;
    EXPECT_TRUE(passRead) << "the pass waited for the page";
    EXPECT_EQ(passItems, 2);
    ASSERT_TRUE(waitUntil([&] { return added.has_value(); }));
    // The page is HTML, not a feed, so what comes back is the one feed its alternate link points
    // to.
    EXPECT_EQ(added->feeds.size(), 1);
}
