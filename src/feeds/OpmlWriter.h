#pragma once

#include "feeds/OpmlSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

namespace hyt {

// Writes an OPML 2.0 subscription list in UTF-8: one flat `outline` per
// source with `text` and `title` (the name), `xmlUrl` and type="rss".
// Characters XML cannot carry (control characters) are left out.
class OpmlWriter {
public:
    static QByteArray write(const QList<OpmlSource> &sources, const QDateTime &created = QDateTime::currentDateTime());
};

} // namespace hyt
