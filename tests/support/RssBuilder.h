#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace hyt::test {

// Writes small RSS 2.0 documents for tests. A field left std::nullopt has no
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

} // namespace hyt::test
