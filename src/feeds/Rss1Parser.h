#pragma once

#include "feeds/RssDocument.h"

#include <QString>

#include <optional>

namespace hyt {

// Reads an RSS 1.0 or 0.90 (RDF) document from already decoded text: the `item`
// elements of rdf:RDF with their first `title`, `link`, `dc:date` and
// `dc:creator`, and the first channel's `title`, each element in its
// namespace (RSS 1.0 or Netscape's 0.90, Dublin Core). Field text stays as the
// document gives it.
class Rss1Parser {
public:
    // std::nullopt when the text is not well-formed XML (BoundedXmlReader's
    // bounds included); then `error`, when given, says where and why.
    static std::optional<RssDocument> parse(const QString &text, QString *error = nullptr);
};

} // namespace hyt
