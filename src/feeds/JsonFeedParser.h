#pragma once

#include "feeds/RssDocument.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace hyt {

// Reads a JSON Feed, version 1 or 1.1, from already decoded text (a JSON
// object: FeedFormats offers it every text that starts with `{`). The feed's
// `title` is the channel title; each object of `items` an item: `title` (an
// item without one takes the start of its `summary`, else of its
// `content_text`, shortened), `url` else `external_url` (relative ones resolved
// against `home_page_url`, then the document's address), `date_published`
// else `date_modified`, and the first of `authors` with a name, else the 1.0
// `author`'s. A field of the wrong type counts as missing; an entry of `items`
// that is no object is no item. Text is taken as written.
//
// Bounds: kMaxBytes of UTF-8, kMaxDepth of nested arrays and objects, checked
// before the JSON parser sees the text.
class JsonFeedParser {
public:
    static constexpr qsizetype kMaxBytes = 16 * 1024 * 1024;
    // A JSON Feed nests four deep. Below Qt's own limit (1024), so that the
    // bound is this reader's whatever Qt does past it.
    static constexpr int kMaxDepth = 512;
    // A title made from an item's text keeps this many characters.
    static constexpr qsizetype kMadeTitleLength = 60;

    // std::nullopt when the text is not JSON within the bounds; then `error`,
    // when given, says why. JSON that is no JSON Feed of a known version is
    // Format::Unknown.
    static std::optional<RssDocument> parse(const QString &text, const QUrl &documentAddress = {},
                                            QString *error = nullptr);
};

} // namespace hyt
