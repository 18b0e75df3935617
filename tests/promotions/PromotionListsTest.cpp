/*
 * Tests a list of nine places, each holding a title and a link, filled from a served document,
 * from the built-in list or by hand. The fixture's serve() puts a body on a loopback HTTP server
 * under a new path, and load() runs LoadPromotions on that address and returns once its callback
 * has come. titles() and links() then read all nine places for comparison with a full expected
 * list. What a place held before a load can outlast it, so cases start from a new PromotionLists
 * and put markers in places that must stay untouched.
 */
#include "promotions/PromotionLists.h"

#include "feeds/FeedReader.h"
#include "platform/NetworkFetcher.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/RssBuilder.h"
#include "support/Wait.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>

using namespace hyt;
using namespace hyt::test;

namespace {

// Eight links for nine places: the built-in list ends at index 7, so index 8 is free for a marker
// that shows whether a write went too far.
const QStringList kBuiltInLinks{
    QStringLiteral("https://builtin.example/0"), QStringLiteral("https://builtin.example/1"),
    QStringLiteral("https://builtin.example/2"), QStringLiteral("https://builtin.example/3"),
    QStringLiteral("https://builtin.example/4"), QStringLiteral("https://builtin.example/5"),
    QStringLiteral("https://builtin.example/6"), QStringLiteral("https://builtin.example/7"),
};

// Reads through the public getter, so the result has kPlaces entries whatever was stored, and a
// place never set appears as an empty string.
QStringList titles(const PromotionLists &lists)
{
    QStringList out;
    for (int i = 0; i < PromotionLists::kPlaces; ++i)
        out << lists.PromotionTitles(i);
    return out;
}

QStringList links(const PromotionLists &lists)
{
    QStringList out;
    for (int i = 0; i < PromotionLists::kPlaces; ++i)
        out << lists.PromotionLinks(i);
    return out;
}

// Nine texts: the given ones, then empty places.
QStringList nine(QStringList texts)
{
    // Only ever pads: the eight built-in titles gain one empty text, while a list of nine or more
    // comes back unchanged.
    while (texts.size() < PromotionLists::kPlaces)
        texts << QString();
    return texts;
}

// Counts from 0 as itemsOf() does, so numbered("促销", 3) gives 促销0, 促销1, 促销2, the titles of
// itemsOf(3).
QStringList numbered(const QString &prefix, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << prefix + QString::number(i);
    return out;
}

QList<TestItem> itemsOf(int count)
{
    QList<TestItem> items;
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        // Title and link carry the same number, so a title stored beside another item's link shows
        // up in a comparison.
        items.append({QStringLiteral("促销") + n, QStringLiteral("https://shop.example/") + n, {}, {}});
    }
    return items;
}

class PromotionListsTest : public ::testing::Test {
protected:
    QString serve(const QByteArray &body, int delayMs = 0)
    {
        // A new path for each call lets one test have several documents, with different delays, on
        // the server at once.
        const QString path = QStringLiteral("/list") + QString::number(++m_paths) + QStringLiteral(".xml");
        LoopbackHttpServer::Response response;
        response.body = body;
        response.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
        response.delayMs = delayMs;
        server.setResponse(path, response);
        return server.url(path);
    }

    // A timeout ends only this helper, as ASSERT_TRUE returns from the function it stands in; the
    // calling test goes on to its own checks.
    void load(PromotionLists &lists, const QString &address)
    {
        bool done = false;
        lists.LoadPromotions(reader, address, kBuiltInLinks, [&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }

    // Waits for an answer the server sends only after every earlier one.
    void waitForAnswersBefore(int delayMs)
    {
        bool done = false;
        auto ticket = reader.readPromotions(serve(rssDocument({}), delayMs), [&](std::optional<RssDocument>) { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }

    LoopbackHttpServer server;
    NetworkFetcher fetcher;
    // Built from fetcher, so it must be declared after it; destruction then runs the other way,
    // reader first and server last.
    FeedReader reader{fetcher};

private:
    int m_paths = 0;
};

} // namespace

TEST_F(PromotionListsTest, EmptyAtStartAndOnlyNinePlaces)
{
    PromotionLists lists;
    EXPECT_EQ(titles(lists), nine({}));
    EXPECT_EQ(links(lists), nine({}));
    // 9 and -1 lie just outside the valid range 0 to 8. Writing there must change nothing, and
    // reading there must give an empty text.
    lists.setPromotionTitle(9, QStringLiteral("x"));
    lists.setPromotionLink(-1, QStringLiteral("x"));
    lists.setPromotionTitle(8, QStringLiteral("第九"));
    lists.setPromotionLink(8, QStringLiteral("https://nine.example/"));
    EXPECT_EQ(lists.PromotionTitles(9), QString());
    EXPECT_EQ(lists.PromotionLinks(-1), QString());
    EXPECT_EQ(lists.PromotionTitles(8), QStringLiteral("第九"));
    EXPECT_EQ(lists.PromotionLinks(8), QStringLiteral("https://nine.example/"));
}

TEST_F(PromotionListsTest, TheBuiltInListFillsEightPlacesAndLeavesTheNinth)
{
    PromotionLists lists;
    // Set before the built-in list is written, so that a write running on into the ninth place
    // would erase it.
    lists.setPromotionTitle(8, QStringLiteral("第九"));
    lists.setPromotionLink(8, QStringLiteral("https://nine.example/"));
    lists.writeBuiltIn(kBuiltInLinks);
    // The titles are spelled out here, while later tests compare with builtInTitles(); this check
    // ties that list to fixed words.
    EXPECT_EQ(titles(lists), (QStringList{QStringLiteral("聚划算"), QStringLiteral("淘宝排行"), QStringLiteral("皇冠店铺"),
                                          QStringLiteral("疯狂购"), QStringLiteral("家装在线"), QStringLiteral("美容在线"),
                                          QStringLiteral("男人频道"), QStringLiteral("女装频道"), QStringLiteral("第九")}));
    EXPECT_EQ(links(lists), kBuiltInLinks + QStringList{QStringLiteral("https://nine.example/")});
}

TEST_F(PromotionListsTest, ADocumentFillsEachPlaceFromOneItem)
{
    struct Case {
        const char *name;
        QList<TestItem> items;
        QStringList titles;
        QStringList links;
    };
    QList<TestItem> untitledFirst = itemsOf(3);
    // The item stays in the list without its title. Place 0 must then have an empty title and
    // still link to /0: items may not move up, nor titles slip against links.
    untitledFirst[0].title.reset();
    QList<TestItem> unlinkedMiddle = itemsOf(3);
    unlinkedMiddle[1].link.reset();
    // A refused link costs the item only its target, not its title or its place. The fifth entry
    // is accepted and must be stored as written, with its upper-case scheme and the blanks around
    // its title.
    const QList<TestItem> unsafe{
        {QStringLiteral("脚本"), QStringLiteral("javascript:alert(1)"), {}, {}},
        {QStringLiteral("文件"), QStringLiteral("file:///etc/passwd"), {}, {}},
        {QStringLiteral("邮件"), QStringLiteral("mailto:shop@example.com"), {}, {}},
        {QStringLiteral("程序"), QStringLiteral("C:\\Windows\\calc.exe"), {}, {}},
        {QStringLiteral(" 带空格 "), QStringLiteral("HTTP://Shop.example/a?b=1&c=2"), {}, {}},
    };
    const Case cases[] = {
        {"twelve items: the first nine", itemsOf(12), numbered(QStringLiteral("促销"), 9),
         numbered(QStringLiteral("https://shop.example/"), 9)},
        {"three items: the rest empty", itemsOf(3), nine(numbered(QStringLiteral("促销"), 3)),
         nine(numbered(QStringLiteral("https://shop.example/"), 3))},
        {"first item without a title keeps its own link",
         untitledFirst,
         nine({QString(), QStringLiteral("促销1"), QStringLiteral("促销2")}),
         nine(numbered(QStringLiteral("https://shop.example/"), 3))},
        {"an item without a link gets an empty target", unlinkedMiddle, nine(numbered(QStringLiteral("促销"), 3)),
         nine({QStringLiteral("https://shop.example/0"), QString(), QStringLiteral("https://shop.example/2")})},
        {"only web links become targets", unsafe,
         nine({QStringLiteral("脚本"), QStringLiteral("文件"), QStringLiteral("邮件"), QStringLiteral("程序"),
               QStringLiteral(" 带空格 ")}),
         nine({QString(), QString(), QString(), QString(), QStringLiteral("HTTP://Shop.example/a?b=1&c=2")})},
    };
    for (const Case &c : cases) {
        // Each case runs once per format, so the five cases make ten loads, and both formats must
        // lead to the same places.
        for (const auto &[format, document] : {std::pair("RSS 2.0", rssDocument(c.items)), std::pair("JSON Feed", jsonFeedDocument(c.items))}) {
            SCOPED_TRACE(std::string(c.name) + " in " + format);
            // New for every round, because a document shorter than nine items would leave the
            // previous round's entries standing behind its own.
            PromotionLists lists;
            load(lists, serve(document));
            EXPECT_EQ(titles(lists), c.titles);
            EXPECT_EQ(links(lists), c.links);
        }
    }
}

TEST_F(PromotionListsTest, PlacesBehindTheLastItemKeepWhatTheyHeld)
{
    PromotionLists lists;
    lists.writeBuiltIn(kBuiltInLinks);
    lists.setPromotionTitle(8, QStringLiteral("第九"));
    // Three items replace places 0 to 2 only. Places 3 to 7 keep the built-in entries, five of
    // them from mid(3), and place 8 keeps its marker: 3 + 5 + 1 = 9.
    load(lists, serve(rssDocument(itemsOf(3))));
    EXPECT_EQ(titles(lists), (numbered(QStringLiteral("促销"), 3) + PromotionLists::builtInTitles().mid(3) +
                              QStringList{QStringLiteral("第九")}));
    // The ninth link is empty because only the ninth title was set above.
    EXPECT_EQ(links(lists), numbered(QStringLiteral("https://shop.example/"), 3) + kBuiltInLinks.mid(3) + QStringList{QString()});
}

TEST_F(PromotionListsTest, AFailedLoadStoresTheBuiltInList)
{
    // Listening without a port number makes the system pick a free one. Once the socket is closed
    // again, nothing should answer at that address.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1/promotions.xml").arg(closed.serverPort());
    closed.close();

    const std::pair<const char *, QString> cases[] = {
        {"unreachable", unreachable},
        {"not found", server.url(QStringLiteral("/missing.xml"))},
        {"not a document", serve("<rss><channel><item>")},
    };
    for (const auto &[name, address] : cases) {
        SCOPED_TRACE(name);
        PromotionLists lists;
        // Shows that the fallback, like writeBuiltIn(), fills eight places and leaves the ninth
        // alone.
        lists.setPromotionTitle(8, QStringLiteral("第九"));
        load(lists, address);
        EXPECT_EQ(lists.PromotionTitles(0), QStringLiteral("聚划算"));
        EXPECT_EQ(titles(lists), PromotionLists::builtInTitles() + QStringList{QStringLiteral("第九")});
        EXPECT_EQ(links(lists), kBuiltInLinks + QStringList{QString()});
    }
}

TEST_F(PromotionListsTest, ADocumentWithoutItemsStoresNothing)
{
    // A readable document with no items is not a failed load. The new list shows that no fallback
    // is stored, the filled one below that nothing is cleared.
    PromotionLists fresh;
    load(fresh, serve(rssDocument({})));
    EXPECT_EQ(titles(fresh), nine({}));
    EXPECT_EQ(links(fresh), nine({}));

    PromotionLists filled;
    filled.writeBuiltIn(kBuiltInLinks);
    load(filled, serve(rssDocument({})));
    EXPECT_EQ(titles(filled), nine(PromotionLists::builtInTitles()));
    EXPECT_EQ(links(filled), nine(kBuiltInLinks));
}

// The list is channel-shaped (RSS 2.0, or JSON Feed): entries of other formats are not its items.
TEST_F(PromotionListsTest, AnAtomOrRss1DocumentStoresNothing)
{
    const QByteArray documents[] = {
        "<feed xmlns='http://www.w3.org/2005/Atom'><title>t</title><entry><title>促销</title>"
        "<link href='https://shop.example/a'/></entry></feed>",
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' xmlns='http://purl.org/rss/1.0/'>"
        "<channel><title>t</title></channel><item><title>促销</title><link>https://shop.example/a</link></item></rdf:RDF>",
    };
    for (const QByteArray &document : documents) {
        PromotionLists filled;
        // Filled beforehand so that a stored entry would show: 促销 would replace 聚划算 in the first
        // place.
        filled.writeBuiltIn(kBuiltInLinks);
        load(filled, serve(document));
        EXPECT_EQ(titles(filled), nine(PromotionLists::builtInTitles())) << document.toStdString();
        EXPECT_EQ(links(filled), nine(kBuiltInLinks));
    }
}

TEST_F(PromotionListsTest, ALoadUnderWayEndsWithItsListsOrANewerLoad)
{
    bool oldDone = false;
    auto destroyed = std::make_unique<PromotionLists>();
    destroyed->LoadPromotions(reader, serve(rssDocument(itemsOf(3)), 200), kBuiltInLinks, [&] { oldDone = true; });
    // Destroyed while its answer is still held back for 200 ms, so the callback must never run.
    destroyed.reset();

    bool supersededDone = false;
    PromotionLists lists;
    lists.LoadPromotions(reader, serve(rssDocument(itemsOf(12)), 200), kBuiltInLinks, [&] { supersededDone = true; });
    // Served without delay, so this newer load ends while the answer to the older one is still
    // outstanding.
    load(lists, serve(rssDocument({{QStringLiteral("新"), QStringLiteral("https://new.example/"), {}, {}}})));

    // 600 ms is well past both 200 ms delays. Without this wait the flags would be false simply
    // because the late answers had not come yet.
    waitForAnswersBefore(600);
    EXPECT_FALSE(oldDone);
    EXPECT_FALSE(supersededDone);
    // Had the older load still stored its twelve items, all nine places would hold 促销0 to 促销8.
    EXPECT_EQ(titles(lists), nine({QStringLiteral("新")}));
}

TEST_F(PromotionListsTest, OnlyWebLinksAreWebUrls)
{
    // Blanks around the address are dropped before it is judged.
    EXPECT_EQ(PromotionLists::webUrl(QStringLiteral(" https://shop.example/a ")), QUrl(QStringLiteral("https://shop.example/a")));
    EXPECT_EQ(PromotionLists::webUrl(QStringLiteral("http://shop.example/")), QUrl(QStringLiteral("http://shop.example/")));
    for (const char *link : {"", "mailto:a@example.com", "javascript:alert(1)", "file:///tmp/x", "ftp://shop.example/",
                             "http://", "shop.example"})
        EXPECT_FALSE(PromotionLists::webUrl(QString::fromLatin1(link)).isValid()) << link;
}
