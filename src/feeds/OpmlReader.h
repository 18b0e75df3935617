#pragma once

#include "feeds/OpmlSource.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace hyt {

// Reads the feeds of an OPML subscription list, as feed readers write them.
//
// Every `outline` with an `xmlUrl` that is not blank (any letter case of the
// attribute name, any `type`) is a feed, at whatever depth: folders are
// flattened, in document order. The name is `text`, else `title`, else empty.
// The update flag is our own `update` attribute (OpmlSource::kNamespace):
// "0" or "false" is off; anything else, or none (other readers' files), on.
// The bytes are decoded like a feed's (byte-order mark, then the declared
// encoding, GBK read as GB18030) and read within the feeds' bounds
// (BoundedXmlReader: depth, attributes per tag, entities; kMaxBytes).
// Attribute values are taken as the parser gives them: entities resolved,
// nothing trimmed.
class OpmlReader {
public:
    // The feeds' own size limit.
    static constexpr qsizetype kMaxBytes = 16 * 1024 * 1024;

    enum class Refusal { NotOpml, OverBounds };

    // std::nullopt when the bytes are over the bounds, not well-formed XML, or
    // the root is not `opml`; then `why`, when given, says which.
    static std::optional<QList<OpmlSource>> read(const QByteArray &bytes, Refusal *why = nullptr);
};

} // namespace hyt
