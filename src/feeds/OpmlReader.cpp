/*
 * Walks the document once as a stream and collects its feed outlines in one flat list. The refusal
 * starts as NotOpml and becomes OverBounds only where a limit was hit, so each early return
 * already carries its reason. Feeds gathered before an error are dropped with it: the caller gets
 * the whole list or none.
 */
#include "feeds/OpmlReader.h"

#include "feeds/BoundedXmlReader.h"
#include "feeds/FeedDecoder.h"

namespace hyt {

namespace {

QString attribute(const QXmlStreamAttributes &attributes, QStringView name)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.namespaceUri().isEmpty() && a.name().compare(name, Qt::CaseInsensitive) == 0)
            return a.value().toString();
    }
    return {};
}

bool updateFlag(const QXmlStreamAttributes &attributes)
{
    // A missing attribute reads as empty text, which is neither off value, so the feed stays on; "
    // FALSE " is off.
    const QStringView value = attributes.value(OpmlSource::kNamespace.toString(), OpmlSource::kUpdate.toString()).trimmed();
    return value != u"0" && value.compare(u"false", Qt::CaseInsensitive) != 0;
}

} // namespace

std::optional<QList<OpmlSource>> OpmlReader::read(const QByteArray &bytes, Refusal *why)
{
    Refusal ignored;
    Refusal &refusal = why ? *why : ignored;
    refusal = Refusal::NotOpml;
    if (bytes.size() > kMaxBytes) {
        refusal = Refusal::OverBounds;
        return std::nullopt;
    }
    BoundedXmlReader reader(FeedDecoder::decode(bytes));
    QList<OpmlSource> sources;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamReader &xml = reader.xml();
        if (!rootSeen) {
            rootSeen = true;
            if (xml.name() != u"opml")
                return std::nullopt;
            // The root is checked once and is never itself taken for a feed.
            continue;
        }
        if (xml.name() != u"outline")
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        OpmlSource source{attribute(attributes, u"text"), attribute(attributes, u"xmlUrl"), updateFlag(attributes)};
        if (!source.hasAddress())
            continue;
        if (source.name.isEmpty())
            source.name = attribute(attributes, u"title");
        sources.append(source);
    }
    // An error or a missing root element ends here, after the loop has stopped.
    if (reader.hasError() || !rootSeen) {
        if (reader.overBounds())
            refusal = Refusal::OverBounds;
        return std::nullopt;
    }
    return sources;
}

} // namespace hyt
