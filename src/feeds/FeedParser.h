#pragma once

#include "feeds/RssDocument.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace hyt {

// Reads a feed of any format the reader knows (FeedFormats) from already
// decoded text: the first format that accepts the text reads it; a document
// none accepts is read as the fallback's (RSS 2.0), and is Format::Unknown when
// it holds neither a channel title nor an item.
class FeedParser {
public:
    // std::nullopt when the text is not well-formed in its format (its
    // bounds included); then `error`, when given, says where and why.
    // `documentAddress` is what relative item links are resolved against.
    static std::optional<RssDocument> parse(const QString &text, const QUrl &documentAddress = {},
                                            QString *error = nullptr);
};

} // namespace hyt
