#pragma once

#include "feeds/RssDocument.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace hyt {

// Reads a feed of any format the reader knows from already decoded text,
// chosen by the document element: an Atom `feed` of 1.0 or 0.3 (AtomParser), an
// `rdf:RDF` (Rss1Parser: RSS 1.0, 0.90), anything else as RSS 2.0 (RssParser,
// RSS 0.91 and 0.92 included). A document
// read as RSS 2.0 whose element is not `rss` and that holds neither a channel
// title nor an item is Format::Unknown.
class FeedParser {
public:
    // std::nullopt when the text is not well-formed XML (BoundedXmlReader's
    // bounds included); then `error`, when given, says where and why.
    // `documentAddress` is what relative links of Atom and RSS 2.0 items are resolved against.
    static std::optional<RssDocument> parse(const QString &text, const QUrl &documentAddress = {},
                                            QString *error = nullptr);
};

} // namespace hyt
