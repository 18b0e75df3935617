/*
 * Hands PageFeedLinks::find a page as raw bytes plus the page's address, and compares the returned
 * list of FeedLinks, address and title, with the expected one. The first test walks a table of
 * small pages covering how tags are written, how addresses are resolved and which links are left
 * out. The second builds very large pages to pin down how far a page is scanned and how many links
 * come back.
 */
#include "feeds/PageFeedLinks.h"

#include "support/FeedLinkPrinter.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace hyt {
namespace {

const QUrl kPage(QStringLiteral("http://127.0.0.1:9/news/index.html"));

// Builds the expected list for links without a title, leaving the second member of each FeedLink
// empty. Rows whose links carry a title attribute have to spell out address and title pairs
// instead.
QList<FeedLink> feeds(std::initializer_list<const char *> addresses)
{
    QList<FeedLink> list;
    for (const char *address : addresses)
        list.append({QString::fromUtf8(address), {}});
    return list;
}

// Wraps the tags in a complete page that declares UTF-8. Rows about a missing declaration, a page
// cut off inside a tag or an unclosed comment therefore pass their bytes directly, since this
// wrapper would add what they leave out.
QByteArray inHead(const QByteArray &tags)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + tags + "</head><body><p>正文</p></body></html>";
}

// The rel value is matched by whole words: "alternate feed" counts, "alternative" and a lone
// "feed" do not. The type is compared without regard to case or parameters, so
// "Application/Feed+JSON; charset=utf-8" is a feed while plain application/json is not.
TEST(PageFeedLinks, FindsTheFeedsAPageNamesHoweverItWritesThem)
{
    const struct {
        const char *trace;
        // Bytes rather than text, because the encoding is part of the input: the GBK row has no
        // declaration, yet d0 c2 ce c5 must come out as 新闻. A row with a zero byte needs an
        // explicit length, as a plain literal would end at that byte.
        QByteArray page;
        QList<FeedLink> found;
    } cases[] = {
        {"rel, type, href", inHead("<link rel=\"alternate\" type=\"application/rss+xml\" href=\"http://127.0.0.1:9/rss.xml\">"),
         feeds({"http://127.0.0.1:9/rss.xml"})},
        {"href first", inHead("<link href=\"/rss.xml\" type=\"application/rss+xml\" rel=\"alternate\">"),
         feeds({"http://127.0.0.1:9/rss.xml"})},
        {"single quotes", inHead("<link rel='alternate' type='application/atom+xml' href='atom.xml'>"),
         feeds({"http://127.0.0.1:9/news/atom.xml"})},
        {"no quotes, self-closed", inHead("<link rel=alternate type=application/rdf+xml href=../rdf.xml />"),
         feeds({"http://127.0.0.1:9/rdf.xml"})},
        {"upper case", inHead("<LINK REL=\"Alternate\" TYPE=\"Application/RSS+XML\" HREF=\"Feed.XML\">"),
         feeds({"http://127.0.0.1:9/news/Feed.XML"})},
        {"blanks around =", inHead("<link\n  rel = \"alternate\"\ttype = \"application/rss+xml\"\n href = \"a.xml\" >"),
         feeds({"http://127.0.0.1:9/news/a.xml"})},
        {"rel with other words", inHead("<link rel=\"alternate feed\" type=\"application/rss+xml\" href=\"x.xml\">"),
         feeds({"http://127.0.0.1:9/news/x.xml"})},
        {"type with a parameter", inHead("<link rel=\"alternate\" type=\"application/rss+xml; charset=utf-8\" href=\"p.xml\">"),
         feeds({"http://127.0.0.1:9/news/p.xml"})},
        {"scheme-relative", inHead("<link rel=\"alternate\" type=\"application/rss+xml\" href=\"//127.0.0.2/r.xml\">"),
         feeds({"http://127.0.0.2/r.xml"})},
        {"references in href", inHead("<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/f?a=1&amp;b=2&#38;c=3\">"),
         feeds({"http://127.0.0.1:9/f?a=1&b=2&c=3"})},
        {"base href, even after the link",
         inHead("<link rel=\"alternate\" type=\"application/rss+xml\" href=\"r.xml\"><base href=\"https://127.0.0.1/site/\">"),
         feeds({"https://127.0.0.1/site/r.xml"})},
        {"the first base with an href wins",
         inHead("<base target=\"_blank\"><base href=\"https://127.0.0.1/first/\">"
                "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"r.xml\"><base href=\"https://127.0.0.1/second/\">"),
         feeds({"https://127.0.0.1/first/r.xml"})},
        {"JSON Feed's types",
         inHead("<link rel=\"alternate\" type=\"application/feed+json\" href=\"feed.json\">"
                "<link rel=\"alternate\" type=\"Application/Feed+JSON; charset=utf-8\" href=\"/other.json\">"),
         feeds({"http://127.0.0.1:9/news/feed.json", "http://127.0.0.1:9/other.json"})},
        {"page order, each address once",
         inHead("<link rel=\"alternate\" type=\"application/atom+xml\" href=\"/atom\" title=\"Atom\">"
                "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/rss\" title=\"RSS &amp; 新闻\">"
                "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"http://127.0.0.1:9/atom\">"),
         {{QStringLiteral("http://127.0.0.1:9/atom"), QStringLiteral("Atom")},
          {QStringLiteral("http://127.0.0.1:9/rss"), QStringLiteral("RSS & 新闻")}}},
        {"other rels and types are no feeds",
         inHead("<link rel=\"stylesheet\" type=\"text/css\" href=\"s.css\">"
                "<link rel=\"alternate\" hreflang=\"en\" href=\"/en/\">"
                "<link rel=\"alternate\" type=\"text/html\" href=\"/m/\">"
                "<link rel=\"alternative\" type=\"application/rss+xml\" href=\"/no1\">"
                "<link rel=\"feed\" type=\"application/rss+xml\" href=\"/no2\">"
                "<link rel=\"alternate\" type=\"application/json\" href=\"/no3\">"
                "<a rel=\"alternate\" type=\"application/rss+xml\" href=\"/no4\">a</a>"
                "<linkx rel=\"alternate\" type=\"application/rss+xml\" href=\"/no5\">"),
         {}},
        {"no href, or an empty one",
         inHead("<link rel=\"alternate\" type=\"application/rss+xml\"><link rel=\"alternate\" type=\"application/rss+xml\" href=\" \">"),
         {}},
        {"schemes other than http and https",
         inHead("<link rel=\"alternate\" type=\"application/rss+xml\" href=\"javascript:alert(1)\">"
                "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"file:///etc/passwd\">"
                "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"ftp://127.0.0.1/f.xml\">"
                "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"https://127.0.0.1/ok.xml\">"),
         feeds({"https://127.0.0.1/ok.xml"})},
        {"inside comments, scripts and styles",
         inHead("<!-- <link rel=\"alternate\" type=\"application/rss+xml\" href=\"/c\"> -->"
                "<script>document.write('<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/s\">')</script>"
                "<style>/* <link rel=\"alternate\" type=\"application/rss+xml\" href=\"/t\"> */</style>"
                "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/real\">"),
         feeds({"http://127.0.0.1:9/real"})},
        {"a quoted > inside a value", inHead("<link title=\"a > b\" rel=\"alternate\" type=\"application/rss+xml\" href=\"/q\">"),
         {{QStringLiteral("http://127.0.0.1:9/q"), QStringLiteral("a > b")}}},
        {"GBK title, no declaration", "<link rel=alternate type=application/rss+xml href=/g title=\"\xd0\xc2\xce\xc5\">",
         {{QStringLiteral("http://127.0.0.1:9/g"), QStringLiteral("新闻")}}},
        {"a page with none", inHead("<title>首页</title><link rel=\"icon\" href=\"/favicon.ico\">"), {}},
        {"not even a page", QByteArray("\x00\x01<<<>>>\"'=", 12), {}},
        {"ends inside a tag", "<html><head><link rel=\"alternate\" type=\"application/rss+xml\" href=\"/cut", {}},
        {"an unclosed comment", "<!-- <link rel=\"alternate\" type=\"application/rss+xml\" href=\"/x\">", {}},
        // A browser ends these comments where they start, or at "--!>".
        {"empty comments", "<!--><link rel=alternate type=application/rss+xml href=/e1><!---><link rel=alternate "
                           "type=application/rss+xml href=/e2><!-- x --!><link rel=alternate type=application/rss+xml href=/e3>-->",
         feeds({"http://127.0.0.1:9/e1", "http://127.0.0.1:9/e2", "http://127.0.0.1:9/e3"})},
    };
    for (const auto &c : cases) {
        // The rows share one expectation, so the row's name is what tells a reader which page
        // failed.
        SCOPED_TRACE(c.trace);
        EXPECT_EQ(PageFeedLinks::find(c.page, kPage), c.found);
    }
}

// Besides the byte bound this covers repetition: a different link /b after ten thousand copies of
// /a is expected to be left out, so the result is /a alone.
TEST(PageFeedLinks, AHugePageIsReadOnlyAsFarAsTheBound)
{
    const QByteArray link = "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/early.xml\">";
    // 32 bytes a paragraph, so that the bound falls between two: 32 MiB.
    const QByteArray filler = QByteArray("<p>abcdefghijklmnopqrstuvwx</p>\n").repeated(1024 * 1024);
    // The link comes first and the filler after it, so a page of more than 32 MiB must still give
    // up what its start names.
    EXPECT_EQ(PageFeedLinks::find("<head>" + link + "</head>" + filler, kPage), feeds({"http://127.0.0.1:9/early.xml"}));
    // A feed named past the bound is not looked for.
    const QByteArray late = "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/late.xml\">";
    // The late link starts exactly at kMaxScanBytes. This needs a filler at least that long,
    // because left() returns the whole array when asked for more than it holds.
    EXPECT_EQ(PageFeedLinks::find(filler.left(PageFeedLinks::kMaxScanBytes) + late, kPage), QList<FeedLink>());
    // Here the filler is shortened by the link's length and one byte more, so the whole tag ends
    // one byte before the bound and has to be found.
    EXPECT_EQ(PageFeedLinks::find(filler.left(PageFeedLinks::kMaxScanBytes - late.size() - 1) + late, kPage),
              feeds({"http://127.0.0.1:9/late.xml"}));
    // Ten thousand of one link are one feed; a thousand feeds are the first few.
    EXPECT_EQ(PageFeedLinks::find(QByteArray("<link rel=alternate type=application/rss+xml href=/a>").repeated(10000) + "<link rel=alternate type=application/rss+xml href=/b>", kPage),
              feeds({"http://127.0.0.1:9/a"}));
    // The addresses run from /f0 to /f999 and all differ, so dropping duplicates cannot shorten
    // the list and only the limit on links can.
    QByteArray many;
    for (int i = 0; i < 1000; ++i)
        many += "<link rel=alternate type=application/rss+xml href=/f" + QByteArray::number(i) + ">";
    // This works as a test of the limit only while kMaxLinks is below the thousand links generated
    // above.
    EXPECT_EQ(PageFeedLinks::find(many, kPage).size(), PageFeedLinks::kMaxLinks);
}

} // namespace
} // namespace hyt
