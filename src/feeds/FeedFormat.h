#pragma once

#include "feeds/DocumentHead.h"
#include "feeds/RssDocument.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace hyt {

// A media type a server or a page gives a feed of a format, and how much
// the reader asks for it (the Accept header's q, 0 to 1).
struct FeedMediaType {
    QString name;
    double quality = 1.0;
    // Whether a page's <link rel="alternate"> of this type names a feed. Not
    // for application/json: web pages name their site's JSON API by it.
    bool namedByPages = true;
};

// One format the reader reads: how a decoded document is told to be of it,
// how it is read, the media types it comes under and its names. FeedFormats
// lists them.
struct FeedFormat {
    using Accepts = bool (*)(const DocumentHead &head);
    // std::nullopt when the document is broken for the format; then `error`,
    // when given, says where and why. Relative item links resolve against
    // `documentAddress` where the format has nothing nearer.
    using Parse = std::optional<RssDocument> (*)(const DocumentHead &head, const QUrl &documentAddress, QString *error);

    RssDocument::Format format;
    QString name;          // e.g. "RSS 1.0"
    QString familyName;    // the word the sources window uses, e.g. "RSS" for both RSS formats
    QList<FeedMediaType> mediaTypes;
    // The promotion list is channel-shaped: a format whose items are a
    // channel's items (not Atom's entries, nor RDF items beside the channel)
    // can carry it.
    bool channelItems = false;
    Accepts accepts = nullptr;
    Parse parse = nullptr;
};

} // namespace hyt
