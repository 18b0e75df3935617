#include "feeds/RssParser.h"

#include "feeds/BoundedXmlReader.h"
#include "feeds/XmlBase.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace hyt {

namespace {

bool unqualified(const QXmlStreamReader &reader)
{
    return reader.namespaceUri().isEmpty() && reader.prefix().isEmpty();
}

bool isPlain(const QXmlStreamReader &reader, QStringView localName)
{
    return unqualified(reader) && reader.name() == localName;
}

// Which item field a direct child of an item fills: its bit in OpenElement::taken.
int fieldIndex(const QXmlStreamReader &reader)
{
    if (!unqualified(reader))
        return -1;
    static const QStringView names[] = {u"title", u"link", u"pubDate", u"author"};
    const auto found = std::find(std::begin(names), std::end(names), reader.name());
    return found == std::end(names) ? -1 : int(found - std::begin(names));
}

QString &field(RssItem &item, int index)
{
    QString *const fields[] = {&item.title, &item.link, &item.pubDate, &item.author};
    return *fields[index];
}

struct OpenElement {
    enum Kind { Other, Channel, Item } kind = Other;
    qsizetype item = -1;
    // Only the first child of a name counts, even when it is empty.
    unsigned taken = 0;
    QUrl base;   // only while bases are followed
};

constexpr int kLink = 1;

// One pass over the document's elements. A field's whole element is consumed
// when it is read, so only elements that can hold fields stay open.
// Following xml:base means looking at every element's attributes; a reader that
// does not resolves against the document's address, and tells when it met a
// relative link in a document that may declare a base.
class Rss2Reader {
public:
    Rss2Reader(const QString &text, const QUrl &address, bool followBases)
        : m_text(text), m_xml(text), m_address(address), m_followBases(followBases) {}

    bool neededBases() const { return m_neededBases; }

    std::optional<RssDocument> read(QString *error)
    {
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
        const OpenElement::Kind parent = m_open.isEmpty() ? OpenElement::Other : m_open.last().kind;
        const QUrl base = m_followBases ? XmlBase::within(m_open.isEmpty() ? m_address : m_open.last().base, m_xml.xml())
                                        : QUrl();
        if (parent == OpenElement::Item && readItemField(base))
            return;
        if (parent == OpenElement::Channel && readChannelChild(base))
            return;
        m_open.append(OpenElement{isPlain(m_xml.xml(), u"channel") ? OpenElement::Channel : OpenElement::Other, -1, 0, base});
    }

    // Reads the element as a field of the open item if it is one not yet taken.
    // A link is resolved as Atom's are; a blank one stays as it is.
    bool readItemField(const QUrl &base)
    {
        OpenElement &item = m_open.last();
        const int index = fieldIndex(m_xml.xml());
        if (index < 0 || (item.taken & (1u << index)))
            return false;
        item.taken |= 1u << index;
        QString text = m_xml.readElementText();
        if (index == kLink && !QStringView(text).trimmed().isEmpty() && XmlBase::isRelative(text))
            text = XmlBase::resolved(baseOfLink(base), text);
        field(m_document.items[item.item], index) = std::move(text);
        return true;
    }

    QUrl baseOfLink(const QUrl &followed)
    {
        if (m_followBases)
            return followed;
        if (!m_mayDeclare)
            m_mayDeclare = XmlBase::mayDeclare(m_text);
        m_neededBases = m_neededBases || *m_mayDeclare;
        return m_address;
    }

    // An item opens; the first channel title is read.
    bool readChannelChild(const QUrl &base)
    {
        if (isPlain(m_xml.xml(), u"item")) {
            m_document.items.append(RssItem{});
            m_open.append(OpenElement{OpenElement::Item, m_document.items.size() - 1, 0, base});
            return true;
        }
        if (!m_document.hasChannelTitle && isPlain(m_xml.xml(), u"title")) {
            m_document.hasChannelTitle = true;
            m_document.channelTitle = m_xml.readElementText();
            return true;
        }
        return false;
    }

    const QString &m_text;
    BoundedXmlReader m_xml;
    QUrl m_address;
    bool m_followBases;
    std::optional<bool> m_mayDeclare;
    bool m_neededBases = false;
    RssDocument m_document;
    QList<OpenElement> m_open;
};

} // namespace

std::optional<RssDocument> RssParser::parse(const QString &text, QString *error)
{
    return parse(text, QUrl(), error);
}

std::optional<RssDocument> RssParser::parse(const QString &text, const QUrl &documentAddress, QString *error)
{
    // Nearly every document has absolute links or no xml:base: read once.
    Rss2Reader quick(text, documentAddress, false);
    std::optional<RssDocument> document = quick.read(error);
    if (!quick.neededBases())
        return document;
    return Rss2Reader(text, documentAddress, true).read(error);
}

} // namespace hyt
