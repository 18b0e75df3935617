/*
 * Compares the HTML of the banner page with texts written out here, from a single link fragment
 * over the two rows of twelve up to the whole document, and then checks when BannerFallback puts
 * that document into a pane. The expected rows are built from a table of captions and kinds; a
 * second test repeats the ends of the rows as plain literals, so a slip in the builder would not
 * go unnoticed. The fallback tests use fake panes, which report a failure on demand and record
 * what they are told to do.
 */
#include "promotions/BannerFallback.h"
#include "promotions/BannerPage.h"
#include "support/FakeBrowserPane.h"
#include "support/QtPrinters.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

using namespace hyt;
using namespace hyt::test;

namespace {

// One link for each of the 24 entries, numbered so that a link paired with the wrong caption shows
// up: entry 11 has to lead to shop11.
QStringList numberedLinks()
{
    QStringList links;
    for (int i = 0; i < 24; ++i)
        links << QStringLiteral("https://shop%1.example/go?a=1").arg(i);
    return links;
}

// The entries in page order, as the page must show them.
const struct {
    const char16_t *caption;
    // An 'A' entry is a bare anchor, while a 'B' entry has a closing font tag before and after it.
    // The 'A' entries sit at 0, 7 and 17, so their places follow no even step and have to be
    // listed.
    char kind;
} kExpectedEntries[] = {
    {u"淘宝特卖", 'A'}, {u"商城导航", 'B'}, {u"天猫商城", 'B'}, {u"五百彩票", 'B'}, {u"女装频道", 'B'},
    {u"饰品鞋包", 'B'}, {u"美容频道", 'B'}, {u"食品频道", 'A'}, {u"男人频道", 'B'}, {u"数码频道", 'B'},
    {u"购 划 算", 'B'}, {u"秒杀立减", 'B'}, {u"皇冠店铺", 'B'}, {u"淘宝排行", 'B'}, {u"折扣导航", 'B'},
    {u"购物比价", 'B'}, {u"家装频道", 'B'}, {u"疯 狂 购", 'A'}, {u"聚 划 算", 'B'}, {u"母婴频道", 'B'},
    {u"机票频道", 'B'}, {u"旅游导航", 'B'}, {u"团购导航", 'B'}, {u"限时抢购", 'B'},
};

// Keeps the order of the calls, which the fake's lists do not.
class OrderedPane : public FakeBrowserPane {
public:
    // The call is noted before it is passed on, so whatever the base class sets off in turn is
    // listed after its cause.
    void navigate(const QUrl &url) override
    {
        calls << QStringLiteral("navigate ") + url.toString();
        FakeBrowserPane::navigate(url);
    }
    void setSilent(bool on) override
    {
        calls << (on ? QStringLiteral("silent") : QStringLiteral("not silent"));
        FakeBrowserPane::setSilent(on);
    }
    void writeDocument(const QString &html) override
    {
        calls << QStringLiteral("write");
        FakeBrowserPane::writeDocument(html);
    }
    QStringList calls;
};

// Builds one row from the twelve entries starting at first: 0 gives entries 0 to 11, and 12 gives
// 12 to 23. value() yields an empty link where the list is too short.
QString expectedRow(const QStringList &links, int first)
{
    QString row;
    for (int i = first; i < first + 12; ++i) {
        const QString caption = QString::fromUtf16(kExpectedEntries[i].caption);
        const QString escaped = QString(links.value(i)).replace(QLatin1String("&"), QLatin1String("&amp;"));
        // The two-string form of arg() fills both markers in one pass, so a %2 inside a link would
        // not be mistaken for the place of the caption.
        if (kExpectedEntries[i].kind == 'A')
            row += QStringLiteral("&nbsp;&nbsp;<a target=\"_blank\" href=\"%1\">%2</a>").arg(escaped, caption);
        else
            row += QStringLiteral("&nbsp;&nbsp;</font><a target=\"_blank\" href=\"%1\">%2</a></font>").arg(escaped, caption);
    }
    // The line breaks belong to the row and follow its last entry once; single fragments do not
    // carry them.
    return row + QStringLiteral("<br><br>");
}

} // namespace

TEST(BannerPageTest, FragmentsOfBothKindsAreWrittenExactly)
{
    EXPECT_EQ(BannerPage::fragment('A', QStringLiteral("https://a.example/"), QStringLiteral("淘宝特卖")),
              QStringLiteral("&nbsp;&nbsp;<a target=\"_blank\" href=\"https://a.example/\">淘宝特卖</a>"));
    EXPECT_EQ(BannerPage::fragment('B', QStringLiteral("https://b.example/"), QStringLiteral("限时抢购")),
              QStringLiteral("&nbsp;&nbsp;</font><a target=\"_blank\" href=\"https://b.example/\">限时抢购</a></font>"));
}

TEST(BannerPageTest, PageHasItsFifteenLinesWithTheRowsAsTwelveAndThirteen)
{
    const QStringList links = numberedLinks();
    const QStringList lines = BannerPage::lines(links);
    ASSERT_EQ(lines.size(), 15);
    // The first eleven lines do not depend on the links. The list keeps its second body tag and
    // its unclosed paragraph, because the page is compared text for text and not as well-formed
    // HTML.
    const QStringList fixed{
        QStringLiteral("<HTML>"),
        QStringLiteral("<HEAD>"),
        QStringLiteral("<TITLE>"),
        QStringLiteral("</TITLE>"),
        QStringLiteral("</HEAD>"),
        QStringLiteral("<BODY>"),
        QStringLiteral("<SCRIPT language=JavaScript>document.oncontextmenu=new Function(\"event.returnValue=false;\");</SCRIPT>"),
        QStringLiteral("<style>BODY{ border:0px; overflow:hidden; }</style>"),
        QStringLiteral("<style type=\"text/css\">A { text-decoration: NONE; color:#0000FF} A:hover {font-weight: bold;color:#FF0000}</style>"),
        QStringLiteral("<body bgcolor=\"#ECE9D8\">"),
        QStringLiteral("<p align=\"center\">"),
    };
    for (int i = 0; i < fixed.size(); ++i)
        EXPECT_EQ(lines[i], fixed[i]) << "line " << i + 1;
    // Indexes count from 0, so lines twelve and thirteen of the page are 11 and 12 here.
    EXPECT_EQ(lines[11], expectedRow(links, 0));
    EXPECT_EQ(lines[12], expectedRow(links, 12));
    EXPECT_EQ(lines[13], QStringLiteral("</BODY>"));
    EXPECT_EQ(lines[14], QStringLiteral("</HTML>"));

    EXPECT_EQ(BannerPage::rows(links), (QStringList{lines[11], lines[12]}));
    // Every line ends with a newline, the last one included, hence the extra character after the
    // join.
    EXPECT_EQ(BannerPage::document(links), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

TEST(BannerPageTest, RowsRunFromTheirFirstToTheirLastEntry)
{
    const QStringList links = numberedLinks();
    const QStringList rows = BannerPage::rows(links);
    ASSERT_EQ(rows.size(), 2);
    const struct {
        const char *first;
        const char *last;
    } ends[] = {
        {"&nbsp;&nbsp;<a target=\"_blank\" href=\"https://shop0.example/go?a=1\">淘宝特卖</a>",
         "&nbsp;&nbsp;</font><a target=\"_blank\" href=\"https://shop11.example/go?a=1\">秒杀立减</a></font><br><br>"},
        {"&nbsp;&nbsp;</font><a target=\"_blank\" href=\"https://shop12.example/go?a=1\">皇冠店铺</a></font>",
         "&nbsp;&nbsp;</font><a target=\"_blank\" href=\"https://shop23.example/go?a=1\">限时抢购</a></font><br><br>"},
    };
    // Both ends are literals, independent of expectedRow() and its table. Row one runs from shop0
    // to shop11 and row two from shop12 to shop23.
    for (int r = 0; r < 2; ++r) {
        EXPECT_TRUE(rows[r].startsWith(QString::fromUtf8(ends[r].first))) << "row " << r + 1;
        EXPECT_TRUE(rows[r].endsWith(QString::fromUtf8(ends[r].last))) << "row " << r + 1;
        // With the ends fixed, the count makes sure that ten more entries lie between them.
        EXPECT_EQ(rows[r].count(QStringLiteral("<a ")), 12) << "row " << r + 1;
    }
}

TEST(BannerPageTest, MissingLinksAreWrittenEmpty)
{
    // One link for 24 entries: the other 23 keep their captions and get an empty href, so the page
    // never loses an entry.
    const QStringList rows = BannerPage::rows({QStringLiteral("https://only.example/")});
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("&nbsp;&nbsp;<a target=\"_blank\" href=\"https://only.example/\">淘宝特卖</a>")));
    EXPECT_TRUE(rows[1].endsWith(QStringLiteral("<a target=\"_blank\" href=\"\">限时抢购</a></font><br><br>")));
}

TEST(BannerPageTest, HostileLinksCannotLeaveTheirAttribute)
{
    // Two treatments meet here. A web link keeps its address with quotes, angle brackets and
    // ampersands escaped, so a quote cannot end the attribute; a link with another scheme is
    // dropped and leaves an empty href, while its caption stays.
    const struct {
        const char *link;
        const char *href;
    } cases[] = {
        {"https://x.example/\"><script>alert(1)</script>", "https://x.example/&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"https://x.example/?a=1&b='2'", "https://x.example/?a=1&amp;b=&#39;2&#39;"},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
    };
    for (const auto &c : cases) {
        const QString fragment = BannerPage::fragment('A', QString::fromUtf8(c.link), QStringLiteral("淘宝特卖"));
        EXPECT_EQ(fragment, QStringLiteral("&nbsp;&nbsp;<a target=\"_blank\" href=\"%1\">淘宝特卖</a>").arg(QString::fromUtf8(c.href)))
            << c.link;
    }
}

TEST(BannerFallbackTest, EachFailureWritesTheWholePageAfterAboutBlank)
{
    OrderedPane pane;
    const QStringList links = numberedLinks();
    BannerFallback fallback(pane, links);
    // The order matters: the failed page is first replaced by about:blank, then the pane is
    // silenced, and only then is the page written.
    const QStringList oneWrite{QStringLiteral("navigate about:blank"), QStringLiteral("silent"), QStringLiteral("write")};

    pane.fail(QUrl(QStringLiteral("http://127.0.0.1:1/banner.html")));
    EXPECT_EQ(pane.calls, oneWrite);
    EXPECT_EQ(pane.documents, QStringList{BannerPage::document(links)});

    // Nothing of the failed page enters the page, and nothing carries over.
    pane.fail(QUrl(QStringLiteral("http://127.0.0.1:1/other")));
    // A second failure repeats the same three steps in full, with no memory of the first.
    EXPECT_EQ(pane.calls, oneWrite + oneWrite);
    EXPECT_EQ(pane.documents, (QStringList{BannerPage::document(links), BannerPage::document(links)}));
}

TEST(BannerFallbackTest, ABusyPaneIsWrittenOnceItHasSettled)
{
    FakeBrowserPane pane;
    BannerFallback fallback(pane, numberedLinks());
    pane.busy = true;
    // While the pane is busy, a failure may neither navigate nor write, and a second one must not
    // queue up another page.
    pane.fail(QUrl(QStringLiteral("http://127.0.0.1:1/")));
    pane.fail(QUrl(QStringLiteral("http://127.0.0.1:1/")));
    EXPECT_TRUE(pane.navigations.isEmpty());
    EXPECT_TRUE(pane.documents.isEmpty());

    // Clearing the flag is a bare assignment that announces nothing, so the fallback has to notice
    // it by itself, which is why the test waits.
    pane.busy = false;
    ASSERT_TRUE(waitUntil([&] { return !pane.documents.isEmpty(); }));
    EXPECT_EQ(pane.navigations, QList<QUrl>{QUrl(QStringLiteral("about:blank"))});
    // The two failures ended in a single write.
    EXPECT_EQ(pane.documents.size(), 1);
}
