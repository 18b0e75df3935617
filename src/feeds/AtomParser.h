#pragma once

#include "feeds/RssDocument.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace hyt {

// Reads an Atom 1.0 or 0.3 feed from already decoded text into the fields of an
// RSS item, each the text of the first element of its name in the entry:
// - title: `title`, as text whatever its type (html titles keep their markup as text);
// - link: the `link` with rel="alternate" or no rel, else the first `link`,
//   links without href left out (so none at all gives an empty link); its href
//   resolved against xml:base and then the document's address when relative,
//   kept as written when absolute;
// - pubDate: `updated`, else (missing or blank) `published`; in 0.3 `modified`
//   and `issued`;
// - author: `author/name`, else the feed's own `author/name`.
// The channel title is the feed's `title`. Only elements in the namespace of
// the document element count.
class AtomParser {
public:
    // std::nullopt when the text is not well-formed XML (BoundedXmlReader's
    // bounds included); then `error`, when given, says where and why.
    static std::optional<RssDocument> parse(const QString &text, const QUrl &documentAddress = {},
                                            QString *error = nullptr);
};

} // namespace hyt
