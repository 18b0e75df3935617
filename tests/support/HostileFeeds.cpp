/*
 * Builds feed documents as byte strings in memory, each with one awkward trait such as deep
 * nesting, a padded declaration or text without a stated encoding. Private helpers supply the
 * ordinary RSS shell for several builders, which put their oddity inside or in front of it.
 * Nothing is kept between calls.
 */
#include "support/HostileFeeds.h"

#include <QString>
#include <QStringEncoder>

namespace hyt::test {

namespace {

const QByteArray kItem = "<item><title>hostile</title></item>";

QByteArray feedWithChannelTitle(const QByteArray &title)
{
    return "<rss version=\"2.0\"><channel><title>" + title + "</title>" + kItem + "</channel></rss>\n";
}

QByteArray chineseFeed(const QByteArray &channel, const QByteArray &title)
{
    return "<rss version=\"2.0\"><channel><title>" + channel + "</title><item><title>" + title
        + "</title></item></channel></rss>\n";
}

} // namespace

QByteArray deeplyNestedJsonFeed(int depth)
{
    // A depth of 2 gives "tags": [[]], balanced, so only the nesting is unusual. The depth must be
    // at least 1, or "tags" would have no value.
    return "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"deep\", \"items\": [{\"title\": \"hostile\", \"tags\": "
        + QByteArray("[").repeated(depth) + QByteArray("]").repeated(depth) + "}]}";
}

QByteArray utf16JsonFeed()
{
    const QString json = QStringLiteral("{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"中文频道\","
                                        " \"items\": [{\"title\": \"JSON 新闻标题\"}]}");
    // Without the WriteBom flag the encoder emits no byte-order mark.
    QStringEncoder utf16(QStringConverter::Utf16LE);
    return utf16(json);
}

QByteArray deeplyNestedFeed(int depth)
{
    return feedWithChannelTitle(QByteArray("<a>").repeated(depth) + "deep" + QByteArray("</a>").repeated(depth));
}

QByteArray blanksInDeclarationFeed(int blanks)
{
    return "<?xml version=\"1.0\"" + QByteArray(blanks, ' ') + "?>" + feedWithChannelTitle("blank");
}

QByteArray manyAttributesFeed(int count)
{
    QByteArray attributes;
    // An attribute takes 6 bytes plus its digits, so 12 covers numbers of up to six digits.
    attributes.reserve(qsizetype(count) * 12);
    for (int i = 0; i < count; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"v\"";
    return "<rss version=\"2.0\"><channel><title>attributes</title><item><title" + attributes
        + ">hostile</title></item></channel></rss>\n";
}

QByteArray entityBombFeed()
{
    QByteArray dtd = "<!DOCTYPE rss [<!ENTITY l0 \"lol\">";
    // l1 expands to ten "lol", l2 to a hundred, so &l9; stands for a billion copies, three billion
    // characters, from under a kilobyte of text.
    for (int level = 1; level <= 9; ++level) {
        const QByteArray below = "&l" + QByteArray::number(level - 1) + ";";
        dtd += "<!ENTITY l" + QByteArray::number(level) + " \"" + below.repeated(10) + "\">";
    }
    dtd += "]>";
    return dtd + feedWithChannelTitle("&l9;");
}

QByteArray undeclaredGbkFeed()
{
    // 中文频道 and 中文新闻标题, as GBK writes them.
    return chineseFeed("\xD6\xD0\xCE\xC4\xC6\xB5\xB5\xC0", "\xD6\xD0\xCE\xC4\xD0\xC2\xCE\xC5\xB1\xEA\xCC\xE2");
}

QByteArray undeclaredUtf8Feed(const QByteArray &title)
{
    return chineseFeed("中文频道", title);
}

} // namespace hyt::test
