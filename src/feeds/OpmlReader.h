#pragma once

#include "feeds/OpmlSource.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace hyt {

// Reads the feeds of an OPML subscription list, as feed readers write them.
//
// Every `outline` with a non-empty `xmlUrl` (any letter case of the attribute
// name, any `type`) is a feed, at whatever depth: folders are flattened, in
// document order. The name is `text`, else `title`, else empty. The bytes are
// decoded like a feed's (byte-order mark, then the declared encoding, GBK read
// as GB18030). Attribute values are taken as the parser gives them: entities
// resolved, nothing trimmed.
class OpmlReader {
public:
    // std::nullopt when the bytes are not well-formed XML or the root is not `opml`.
    static std::optional<QList<OpmlSource>> read(const QByteArray &bytes);
};

} // namespace hyt
