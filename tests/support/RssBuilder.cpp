/*
 * Builds RSS text by joining strings: rssDocumentOf makes numbered items and passes them to
 * rssDocument, which writes each field through element and encodes the result as UTF-8, as the XML
 * declaration says.
 */
#include "support/RssBuilder.h"

namespace hyt::test {

namespace {

QString element(const char *name, const std::optional<QString> &text)
{
    // A present but empty string still gets its element.
    if (!text)
        return {};
    // Both values go in with one arg call, so a "%1" inside the text stays literal.
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), text->toHtmlEscaped());
}

} // namespace

QByteArray rssDocument(const QList<TestItem> &items, const QString &channelTitle)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>%1</title>")
                      .arg(channelTitle.toHtmlEscaped());
    for (const TestItem &item : items) {
        xml += QStringLiteral("<item>") + element("title", item.title) + element("link", item.link)
            + element("pubDate", item.pubDate) + element("author", item.author) + QStringLiteral("</item>\n");
    }
    xml += QStringLiteral("</channel></rss>\n");
    return xml.toUtf8();
}

QByteArray rssDocumentOf(const QString &prefix, int count)
{
    QList<TestItem> items;
    // Numbering starts at 0: prefix "a" with count 2 gives a0 and a1.
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        items.append({prefix + n, QStringLiteral("http://news.example/") + prefix + n,
                      QStringLiteral("Tue, 22 Dec 2026 08:00:00 +0800"), QStringLiteral("作者") + n});
    }
    return rssDocument(items);
}

} // namespace hyt::test
