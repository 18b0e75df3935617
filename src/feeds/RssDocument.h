#pragma once

#include <QList>
#include <QString>

namespace hyt {

// One `item` of an RSS 2.0 channel. Each field is the text content of the first
// child element of that name inside this item (CDATA included, nothing trimmed);
// empty when the item has no such element.
struct RssItem {
    QString title;
    QString link;
    QString pubDate;
    QString author;

    friend bool operator==(const RssItem &, const RssItem &) = default;
};

// What the reader found in a well-formed document: the items matching
// //channel/item in document order, and the first //channel/title; or the
// entries and title of an Atom feed, the items and channel title of an
// RSS 1.0 (RDF) document, or the items and title of a JSON Feed, in the same fields.
struct RssDocument {
    enum class Format {
        Rss2,      // read as RSS 2.0: every document that no other format takes
        Atom,
        Rss1,
        JsonFeed,  // 1.0 and 1.1
        Unknown,   // well-formed, but nothing of a feed in it (no channel, no items)
    };

    Format format = Format::Rss2;
    QString channelTitle;
    bool hasChannelTitle = false;
    QList<RssItem> items;
};

} // namespace hyt
