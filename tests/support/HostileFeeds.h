#pragma once

#include <QByteArray>

namespace hyt::test {

// Small generated documents that once crashed, froze or garbled the reader.
// Apart from their one trick, the first four are plain UTF-8 feeds with one
// item titled "hostile".

// The channel title wraps its text in `depth` nested elements.
QByteArray deeplyNestedFeed(int depth);

// The XML declaration holds `blanks` blanks after its version, and no encoding.
QByteArray blanksInDeclarationFeed(int blanks);

// The item's title element carries `count` attributes.
QByteArray manyAttributesFeed(int count);

// Nine levels of entities, each referencing the one below ten times.
QByteArray entityBombFeed();

// A JSON Feed whose one item "hostile" holds `depth` nested arrays.
QByteArray deeplyNestedJsonFeed(int depth);

// A JSON Feed with one item "JSON 新闻标题", in UTF-16LE without a byte-order mark.
QByteArray utf16JsonFeed();

// The channel "中文频道" with one item, without a declaration: in GBK titled
// "中文新闻标题", in UTF-8 titled `title`.
QByteArray undeclaredGbkFeed();
QByteArray undeclaredUtf8Feed(const QByteArray &title = "中文新闻标题");

} // namespace hyt::test
