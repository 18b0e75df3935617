/*
 * Walks the document through start and end callbacks, with a stack of open elements whose kind
 * decides what a new child can mean. Items and channels count only directly under the root, fields
 * only directly under an item or channel. An element whose text is read is consumed whole and
 * never pushed; every other start is pushed and popped by its end. The finished document is moved
 * out, so a reader serves one parse.
 */
#include "feeds/Rss1Parser.h"

#include "feeds/BoundedXmlReader.h"
#include "feeds/FeedNamespaces.h"

#include <QList>

#include <algorithm>
#include <iterator>

namespace hyt {

namespace {

bool is(const QXmlStreamReader &xml, QStringView ns, QStringView name)
{
    return xml.namespaceUri() == ns && xml.name() == name;
}

// RSS 1.0 and Netscape's 0.90 share the RDF frame and the element names.
bool isRss(const QXmlStreamReader &xml, QStringView name)
{
    return (xml.namespaceUri() == FeedNamespaces::rss1 || xml.namespaceUri() == FeedNamespaces::rss090)
        && xml.name() == name;
}

// Which item field an item's child fills: its bit in OpenElement::taken.
int fieldIndex(const QXmlStreamReader &xml)
{
    struct Field {
        bool rss;   // else Dublin Core
        QStringView name;
    };
    // The order must match the list in field(): index 2 is date here and pubDate there.
    static const Field fields[] = {{true, u"title"}, {true, u"link"}, {false, u"date"}, {false, u"creator"}};
    const auto found = std::find_if(std::begin(fields), std::end(fields), [&](const Field &f) {
        return f.rss ? isRss(xml, f.name) : is(xml, FeedNamespaces::dublinCore, f.name);
    });
    return found == std::end(fields) ? -1 : int(found - std::begin(fields));
}

QString &field(RssItem &item, int index)
{
    QString *const fields[] = {&item.title, &item.link, &item.pubDate, &item.author};
    return *fields[index];
}

struct OpenElement {
    enum Kind { Other, Root, Channel, Item } kind = Other;
    // One bit per fieldIndex(): after a title and a creator it is 1 + 8 = 9, and a second title is
    // passed over.
    unsigned taken = 0;
};

class Rss1Reader {
public:
    explicit Rss1Reader(const QString &text) : m_xml(text) {}

    std::optional<RssDocument> read(QString *error)
    {
        m_document.format = RssDocument::Format::Rss1;
        if (!m_xml.readElements([this] { startElement(); }, [this] { endElement(); }, error))
            return std::nullopt;
        return std::move(m_document);
    }

private:
    void endElement()
    {
        if (!m_open.isEmpty())
            m_open.removeLast();
    }

    void startElement()
    {
        const QXmlStreamReader &xml = m_xml.xml();
        if (m_open.isEmpty()) {
            // Under any other root nothing matches, so well-formed XML gives a document without
            // items, not an error.
            m_open.append(OpenElement{is(xml, FeedNamespaces::rdf, u"RDF") ? OpenElement::Root : OpenElement::Other});
            return;
        }
        // Points into m_open, so it must not be used after the append at the end, which can move
        // the elements.
        OpenElement &parent = m_open.last();
        OpenElement::Kind kind = OpenElement::Other;
        if (parent.kind == OpenElement::Root) {
            if (isRss(xml, u"item")) {
                m_document.items.append(RssItem{});
                kind = OpenElement::Item;
            } else if (isRss(xml, u"channel")) {
                kind = OpenElement::Channel;
            }
        } else if (parent.kind == OpenElement::Channel && !m_document.hasChannelTitle
                   && isRss(xml, u"title")) {
            // Set even for an empty title, so that a later one cannot replace it.
            m_document.hasChannelTitle = true;
            m_document.channelTitle = m_xml.readElementText();
            return;
        } else if (parent.kind == OpenElement::Item) {
            const int index = fieldIndex(xml);
            if (index >= 0 && !(parent.taken & (1u << index))) {
                parent.taken |= 1u << index;
                field(m_document.items.last(), index) = m_xml.readElementText();
                return;
            }
        }
        // Unknown and repeated elements are pushed as Other, which keeps a title nested in them
        // from being taken for the item's own.
        m_open.append(OpenElement{kind});
    }

    BoundedXmlReader m_xml;
    RssDocument m_document;
    QList<OpenElement> m_open;
};

} // namespace

std::optional<RssDocument> Rss1Parser::parse(const QString &text, QString *error)
{
    return Rss1Reader(text).read(error);
}

} // namespace hyt
