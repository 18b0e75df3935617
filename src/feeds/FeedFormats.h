#pragma once

#include "feeds/FeedFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace hyt {

// Every format the reader reads, in the order a document is offered to them:
// the first that accepts it reads it; one that none accepts is read as the
// fallback's. Everything that names formats or their media types asks here.
class FeedFormats {
public:
    static const QList<FeedFormat> &all();
    // RSS 2.0: reading any document as RSS 2.0 finds what a feed of
    // unknown shape most likely holds.
    static const FeedFormat &fallback();
    // nullptr for Format::Unknown.
    static const FeedFormat *of(RssDocument::Format format);
    // Whether a page's <link rel="alternate" type=…> names a feed (a type
    // namedByPages); parameters and letter case aside.
    static bool isFeedMediaType(const QString &type);
    // The Accept header of a feed load: every format's types, the general XML
    // ones, then anything.
    static QByteArray acceptHeader();
    // "RSS/Atom/…": each family once, in the table's order.
    static QString familyNames();
};

} // namespace hyt
