/*
 * Wraps the text in one DocumentHead, by which formats are chosen and from which the chosen one
 * parses.
 */
#include "feeds/FeedParser.h"

#include "feeds/DocumentHead.h"
#include "feeds/FeedFormats.h"

namespace hyt {

std::optional<RssDocument> FeedParser::parse(const QString &text, const QUrl &documentAddress, QString *error)
{
    const DocumentHead head(text);
    for (const FeedFormat &format : FeedFormats::all()) {
        // Acceptance is final: if this parse fails, neither a later format nor the fallback is
        // tried.
        if (format.accepts(head))
            return format.parse(head, documentAddress, error);
    }
    std::optional<RssDocument> document = FeedFormats::fallback().parse(head, documentAddress, error);
    if (document && !document->hasChannelTitle && document->items.isEmpty())
        document->format = RssDocument::Format::Unknown;
    return document;
}

} // namespace hyt
