/*
 * Holds one table of the feed formats that can be read, each row pairing a test on a document's
 * head with the parser to run and the media types and names of the format. The table is built on
 * first use and then shared by every lookup here, so a format added as a row also reaches the
 * Accept header, the media type check and the list of family names. Row order matters: it settles
 * ties in the header and the order of the family names.
 */
#include "feeds/FeedFormats.h"

#include "feeds/AtomParser.h"
#include "feeds/FeedNamespaces.h"
#include "feeds/JsonFeedParser.h"
#include "feeds/Rss1Parser.h"
#include "feeds/RssParser.h"

#include <QStringList>

#include <algorithm>

namespace hyt {

namespace {

using Format = RssDocument::Format;
using Root = DocumentHead::Root;

// False when the head has no root element, so the tests passed in may read the root unchecked.
// They must capture nothing, since they are passed as plain function pointers.
bool rootIs(const DocumentHead &head, bool (*matches)(const Root &))
{
    const std::optional<Root> &root = head.root();
    return root && matches(*root);
}

QList<FeedFormat> makeTable()
{
    return {
        {Format::Rss2, QStringLiteral("RSS 2.0"), QStringLiteral("RSS"),
         {{QStringLiteral("application/rss+xml")}}, true,
         [](const DocumentHead &head) {
             // The root must have neither namespace nor prefix, as an undeclared prefix could
             // otherwise pass for a plain name.
             return rootIs(head, [](const Root &r) { return r.namespaceUri.isEmpty() && !r.prefixed && r.name == u"rss"; });
         },
         [](const DocumentHead &head, const QUrl &address, QString *error) {
             return RssParser::parse(head.text(), address, error);
         }},
        {Format::Atom, QStringLiteral("Atom"), QStringLiteral("Atom"),
         {{QStringLiteral("application/atom+xml")}}, false,
         [](const DocumentHead &head) {
             return rootIs(head, [](const Root &r) {
                 // The namespace decides here, so a prefixed root is accepted too.
                 return (r.namespaceUri == FeedNamespaces::atom || r.namespaceUri == FeedNamespaces::atom03)
                     && r.name == u"feed";
             });
         },
         [](const DocumentHead &head, const QUrl &address, QString *error) {
             return AtomParser::parse(head.text(), address, error);
         }},
        {Format::Rss1, QStringLiteral("RSS 1.0"), QStringLiteral("RSS"),
         {{QStringLiteral("application/rdf+xml"), 0.9}}, false,
         [](const DocumentHead &head) {
             return rootIs(head, [](const Root &r) { return r.namespaceUri == FeedNamespaces::rdf && r.name == u"RDF"; });
         },
         [](const DocumentHead &head, const QUrl &, QString *error) { return Rss1Parser::parse(head.text(), error); }},
        {Format::JsonFeed, QStringLiteral("JSON Feed"), QStringLiteral("JSON Feed"),
         {{QStringLiteral("application/feed+json")}, {QStringLiteral("application/json"), 0.9, false}}, true,
         [](const DocumentHead &head) { return head.firstSignificant() == u'{'; },
         [](const DocumentHead &head, const QUrl &address, QString *error) {
             return JsonFeedParser::parse(head.text(), address, error);
         }},
    };
}

// Types any XML format may come as, which name none of them.
const FeedMediaType kGeneralTypes[] = {
    {QStringLiteral("application/xml"), 0.9},
    {QStringLiteral("text/xml"), 0.9},
    {QStringLiteral("*/*"), 0.5},
};

QByteArray acceptEntry(const FeedMediaType &type)
{
    QByteArray entry = type.name.toLatin1();
    // A quality of 1 is HTTP's default and is left out; 0.9 gives "application/rdf+xml;q=0.9".
    if (type.quality < 1.0)
        entry += ";q=" + QByteArray::number(type.quality, 'g', 3);
    return entry;
}

} // namespace

const QList<FeedFormat> &FeedFormats::all()
{
    // Never changed after it is built, so pointers and references to its rows stay valid until the
    // program exits.
    static const QList<FeedFormat> table = makeTable();
    return table;
}

const FeedFormat &FeedFormats::fallback()
{
    // Dereferenced unchecked: the table must keep its RSS 2.0 row.
    return *of(Format::Rss2);
}

// Null when no row has the format.
const FeedFormat *FeedFormats::of(RssDocument::Format format)
{
    const QList<FeedFormat> &table = all();
    const auto found = std::find_if(table.begin(), table.end(), [format](const FeedFormat &f) { return f.format == format; });
    return found == table.end() ? nullptr : &*found;
}

bool FeedFormats::isFeedMediaType(const QString &type)
{
    // Drops parameters: "application/rss+xml; charset=utf-8" is compared as "application/rss+xml".
    const QString bare = type.section(u';', 0, 0).trimmed();
    for (const FeedFormat &format : all()) {
        for (const FeedMediaType &media : format.mediaTypes) {
            if (media.namedByPages && bare.compare(media.name, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

QByteArray FeedFormats::acceptHeader()
{
    QList<FeedMediaType> types;
    for (const FeedFormat &format : all())
        types += format.mediaTypes;
    // What the reader likes best first, the table's order among equals.
    std::stable_sort(types.begin(), types.end(),
                     [](const FeedMediaType &a, const FeedMediaType &b) { return a.quality > b.quality; });
    QByteArrayList entries;
    for (const FeedMediaType &type : types)
        entries += acceptEntry(type);
    // Added after the sort, so at an equal 0.9 they still follow the types that name a format.
    for (const FeedMediaType &type : kGeneralTypes)
        entries += acceptEntry(type);
    return entries.join(", ");
}

QString FeedFormats::familyNames()
{
    QStringList names;
    for (const FeedFormat &format : all()) {
        // Both RSS rows share a family, which gives "RSS/Atom/JSON Feed".
        if (!names.contains(format.familyName))
            names += format.familyName;
    }
    return names.join(u'/');
}

} // namespace hyt
