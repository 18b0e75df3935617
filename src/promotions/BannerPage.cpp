/*
 * Builds a fixed HTML page of links as text, pairing a table of captions and kinds with the
 * caller's addresses by index. document joins the entries of lines, which puts the two rows
 * between a fixed head and foot; each row is a run of fragments. Nothing is kept between calls. An
 * address goes through hrefOf before it enters the markup, while a caption goes in as it is and so
 * must already be valid HTML text.
 */
#include "promotions/BannerPage.h"

#include "platform/LinkOpener.h"

#include <iterator>

namespace hyt {

namespace {

struct BannerEntry {
    const char16_t *caption;
    char kind;
};

constexpr int kPerRow = 12;

// Page order: row 1 positions 1 to 12, then row 2.
constexpr BannerEntry kEntries[] = {
    {u"淘宝特卖", 'A'}, {u"商城导航", 'B'}, {u"天猫商城", 'B'}, {u"五百彩票", 'B'},
    {u"女装频道", 'B'}, {u"饰品鞋包", 'B'}, {u"美容频道", 'B'}, {u"食品频道", 'A'},
    {u"男人频道", 'B'}, {u"数码频道", 'B'}, {u"购 划 算", 'B'}, {u"秒杀立减", 'B'},
    {u"皇冠店铺", 'B'}, {u"淘宝排行", 'B'}, {u"折扣导航", 'B'}, {u"购物比价", 'B'},
    {u"家装频道", 'B'}, {u"疯 狂 购", 'A'}, {u"聚 划 算", 'B'}, {u"母婴频道", 'B'},
    {u"机票频道", 'B'}, {u"旅游导航", 'B'}, {u"团购导航", 'B'}, {u"限时抢购", 'B'},
};

// row indexes the table without a bounds check, so a shorter table would be read past its end.
static_assert(std::size(kEntries) == 2 * kPerRow);

// A link from the settings stays inside its double-quoted attribute, and one
// that is not a web or mail address (a script, a file) is left out.
QString hrefOf(const QString &link)
{
    // The address is judged in its raw form, because escaping turns the & of a query into &amp;.
    if (!LinkOpener::webOrMailUrl(link).isValid())
        return {};
    // toHtmlEscaped leaves single quotes alone, so they are replaced afterwards; done first, the &
    // of &#39; would be escaped in turn.
    QString escaped = link.toHtmlEscaped();
    escaped.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return escaped;
}

QString row(const QStringList &links, int first)
{
    QString text;
    for (int i = first; i < first + kPerRow; ++i) {
        const BannerEntry &entry = kEntries[i];
        // value(i) gives an empty string past the end, so a short list still yields every caption
        // of the row.
        text += BannerPage::fragment(entry.kind, links.value(i), QString::fromUtf16(entry.caption));
    }
    return text + QLatin1String("<br><br>");
}

} // namespace

QString BannerPage::fragment(char kind, const QString &link, const QString &caption)
{
    const QString anchor = QLatin1String("<a target=\"_blank\" href=\"") + hrefOf(link)
        + QLatin1String("\">") + caption + QLatin1String("</a>");
    if (kind == 'A')
        return QLatin1String("&nbsp;&nbsp;") + anchor;
    return QLatin1String("&nbsp;&nbsp;</font>") + anchor + QLatin1String("</font>");
}

QStringList BannerPage::rows(const QStringList &links)
{
    // The second row takes its links from index 12 on.
    return {row(links, 0), row(links, kPerRow)};
}

QStringList BannerPage::lines(const QStringList &links)
{
    QStringList page{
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
    // Each row is one entry, so the page has 11 + 2 + 2 = 15 entries.
    page += rows(links);
    page << QStringLiteral("</BODY>") << QStringLiteral("</HTML>");
    return page;
}

QString BannerPage::document(const QStringList &links)
{
    QString text;
    for (const QString &line : lines(links))
        text += line + QLatin1Char('\n');
    return text;
}

} // namespace hyt
