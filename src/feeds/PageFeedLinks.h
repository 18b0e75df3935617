#pragma once

#include "feeds/FeedLink.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

namespace hyt {

// Finds the feeds a web page names: its <link rel="alternate"> tags of a
// feed's media type (FeedFormats), in page order, each address once, resolved against the
// page's <base href> or else its own address. Only http and https feeds count.
//
// A tolerant scan of the tags, not an HTML parser: it runs no script, loads
// nothing, skips comments and the insides of script and style, and reads only
// the first kMaxScanBytes of the page (cut after a tag's end) and at most
// kMaxLinks feed tags. Each character is looked at a bounded number of times,
// so the time a scan takes grows with the page's length alone.
class PageFeedLinks {
public:
    static constexpr qsizetype kMaxScanBytes = 1024 * 1024;
    static constexpr qsizetype kMaxLinks = 50;

    static QList<FeedLink> find(const QByteArray &page, const QUrl &pageAddress, const QByteArray &httpCharset = {});
};

} // namespace hyt
