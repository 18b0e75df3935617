/*
 * Finds the document element first, then hands the whole text to one of three parsers. Text in
 * which no element can be found still goes to RssParser, whose result and error then stand as the
 * answer.
 */
#include "feeds/FeedParser.h"

#include "feeds/AtomParser.h"
#include "feeds/BoundedXmlReader.h"
#include "feeds/FeedNamespaces.h"
#include "feeds/Rss1Parser.h"
#include "feeds/RssParser.h"

namespace hyt {

namespace {

enum class Root { Rss, Atom, Rdf, Other, None };

// Decides at the first start tag, by namespace and not by prefix for Atom and RDF. None means the
// text ended or broke before a start tag.
Root rootIn(const QString &text)
{
    BoundedXmlReader reader(text);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamReader &xml = reader.xml();
        const QStringView ns = xml.namespaceUri();
        if ((ns == FeedNamespaces::atom || ns == FeedNamespaces::atom03) && xml.name() == u"feed")
            return Root::Atom;
        if (ns == FeedNamespaces::rdf && xml.name() == u"RDF")
            return Root::Rdf;
        if (xml.namespaceUri().isEmpty() && xml.prefix().isEmpty() && xml.name() == u"rss")
            return Root::Rss;
        return Root::Other;
    }
    return Root::None;
}

// Only as far as the document element, which nearly always stands near the
// start: looking there first spares reading a large document twice.
Root rootOf(const QString &text)
{
    constexpr qsizetype kPeek = 4096;
    // The cut may fall inside a long prolog: with a 5000-character comment before `feed`, the
    // first 4096 characters give None and the whole text is searched.
    if (text.size() > kPeek) {
        const Root root = rootIn(text.first(kPeek));
        if (root != Root::None)
            return root;
    }
    return rootIn(text);
}

} // namespace

std::optional<RssDocument> FeedParser::parse(const QString &text, const QUrl &documentAddress, QString *error)
{
    const Root root = rootOf(text);
    if (root == Root::Atom)
        return AtomParser::parse(text, documentAddress, error);
    if (root == Root::Rdf)
        return Rss1Parser::parse(text, error);
    std::optional<RssDocument> document = RssParser::parse(text, documentAddress, error);
    // An `rss` element keeps its format even when it holds nothing.
    if (document && root != Root::Rss && !document->hasChannelTitle && document->items.isEmpty())
        document->format = RssDocument::Format::Unknown;
    return document;
}

} // namespace hyt
