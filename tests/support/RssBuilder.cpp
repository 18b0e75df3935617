/*
 * Turns lists of test items into feed documents, as RSS text or as JSON Feed. The two functions
 * that take a prefix and a count share one item generator, so both formats can be tested on the
 * same content. A field without a value is left out in either format, which lets a test tell a
 * missing field from an empty one.
 */
#include "support/RssBuilder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace hyt::test {

namespace {

QString element(const char *name, const std::optional<QString> &text)
{
    // A missing text gives nothing, an empty one gives an empty element such as <title></title>.
    if (!text)
        return {};
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), text->toHtmlEscaped());
}

QList<TestItem> numberedItems(const QString &prefix, int count)
{
    // Prefix "a" and count 2 give the titles a0 and a1, with links and authors numbered alike. The
    // date is the same for every item, so it cannot tell them apart; a count of zero gives an
    // empty list.
    QList<TestItem> items;
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        items.append({prefix + n, QStringLiteral("http://news.example/") + prefix + n,
                      QStringLiteral("Tue, 22 Dec 2026 08:00:00 +0800"), QStringLiteral("作者") + n});
    }
    return items;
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
    return rssDocument(numberedItems(prefix, count));
}

QByteArray jsonFeedDocument(const QList<TestItem> &items, const QString &title)
{
    QJsonArray entries;
    for (const TestItem &item : items) {
        QJsonObject entry;
        const auto put = [&entry](const char *key, const std::optional<QString> &value) {
            if (value)
                entry.insert(QLatin1String(key), *value);
        };
        put("title", item.title);
        put("url", item.link);
        put("date_published", item.pubDate);
        // JSON Feed 1.1 holds authors as an array of objects, so the one name is wrapped twice.
        if (item.author)
            entry.insert(QLatin1String("authors"), QJsonArray{QJsonObject{{QLatin1String("name"), *item.author}}});
        entries.append(entry);
    }
    const QJsonObject feed{{QLatin1String("version"), QLatin1String("https://jsonfeed.org/version/1.1")},
                           {QLatin1String("title"), title},
                           {QLatin1String("items"), entries}};
    return QJsonDocument(feed).toJson();
}

QByteArray jsonFeedDocumentOf(const QString &prefix, int count)
{
    return jsonFeedDocument(numberedItems(prefix, count));
}

} // namespace hyt::test
