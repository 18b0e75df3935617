#pragma once

#include "feeds/RssDocument.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace hyt {

// Reads RSS 2.0 from already decoded text. Any encoding declaration in the text
// is ignored. A `channel` element is recognised at any depth; elements in a
// namespace never match. An item's relative link is resolved against xml:base
// and the document's address; an absolute or blank one stays as written.
// Documents past the bounds of BoundedXmlReader (depth, attributes per tag,
// entity expansion) are not well-formed here.
class RssParser {
public:
    // std::nullopt when the text is not well-formed XML; then `error`, when
    // given, says where and why (a bound broken, or the XML error).
    static std::optional<RssDocument> parse(const QString &text, QString *error = nullptr);
    static std::optional<RssDocument> parse(const QString &text, const QUrl &documentAddress, QString *error = nullptr);
};

} // namespace hyt
