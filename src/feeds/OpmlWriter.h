#pragma once

#include "feeds/OpmlSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

namespace hyt {

// Writes an OPML 2.0 subscription list in UTF-8: one flat `outline` per
// source with `text` and `title` (the name), `xmlUrl`, type="rss" and the
// update flag as hyt:update="1" or "0" (OpmlSource::kNamespace). A source
// without an address is left out: no outline has an empty `xmlUrl`.
// Characters XML cannot carry (control characters) are left out.
class OpmlWriter {
public:
    // Whether the source gets an outline: it has an address XML can carry.
    static bool writes(const OpmlSource &source);
    static QByteArray write(const QList<OpmlSource> &sources, const QDateTime &created = QDateTime::currentDateTime());
};

} // namespace hyt
