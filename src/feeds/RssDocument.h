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
// //channel/item in document order, and the first //channel/title.
struct RssDocument {
    QString channelTitle;
    bool hasChannelTitle = false;
    QList<RssItem> items;
};

} // namespace hyt
