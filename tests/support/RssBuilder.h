#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace hyt::test {

// Writes small RSS 2.0 (and JSON Feed) documents for tests. A field left std::nullopt has no
// element at all in its item.
struct TestItem {
    std::optional<QString> title;
    std::optional<QString> link;
    std::optional<QString> pubDate;
    std::optional<QString> author;
};

QByteArray rssDocument(const QList<TestItem> &items, const QString &channelTitle = QStringLiteral("测试频道"));

// `count` items titled prefix + number, each with a link, date and author.
QByteArray rssDocumentOf(const QString &prefix, int count);

// The same items as a JSON Feed 1.1: `url`, `date_published` and the first of `authors`.
QByteArray jsonFeedDocument(const QList<TestItem> &items, const QString &title = QStringLiteral("测试频道"));
QByteArray jsonFeedDocumentOf(const QString &prefix, int count);

} // namespace hyt::test
