#include "feeds/AtomParser.h"

#include "feeds/BoundedXmlReader.h"
#include "feeds/FeedNamespaces.h"
#include "feeds/XmlBase.h"

#include <QList>

namespace hyt {

namespace {

// Atom 1.0 and the draft 0.3 that many feeds still write differ, for what the
// reader takes, only in their namespace and the names of the two dates.
struct Dialect {
    QStringView ns;
    QStringView updated;
    QStringView published;
};

constexpr Dialect kAtom10{FeedNamespaces::atom, u"updated", u"published"};
constexpr Dialect kAtom03{FeedNamespaces::atom03, u"modified", u"issued"};

struct OpenElement {
    enum Kind { Other, Feed, Entry, EntryAuthor, FeedAuthor } kind = Other;
    QUrl base;
};

// Fields of an entry whose first element of the name has been read.
enum Taken : unsigned { Title = 1, Updated = 2, Published = 4, AuthorName = 8, AlternateLink = 16, AnyLink = 32 };

// What is known of an entry beyond its item, until the feed ends.
struct Entry {
    unsigned taken = 0;
    // Used when `updated` is missing or blank.
    QString published;
};

class AtomReader {
public:
    AtomReader(const QString &text, const QUrl &address) : m_xml(text), m_address(address) {}

    std::optional<RssDocument> read(QString *error)
    {
        m_document.format = RssDocument::Format::Atom;
        if (!m_xml.readElements([this] { startElement(); }, [this] { endElement(); }, error))
            return std::nullopt;
        for (qsizetype i = 0; i < m_document.items.size(); ++i) {
            RssItem &item = m_document.items[i];
            // An entry without an author of its own has the feed's.
            if (!(m_entries.at(i).taken & AuthorName))
                item.author = m_feedAuthor;
            if (item.pubDate.trimmed().isEmpty() && (m_entries.at(i).taken & Published))
                item.pubDate = m_entries.at(i).published;
        }
        return std::move(m_document);
    }

private:
    void endElement()
    {
        if (!m_open.isEmpty())
            m_open.removeLast();
    }

    const QXmlStreamReader &xml() const { return m_xml.xml(); }

    bool isAtom(QStringView name) const { return xml().namespaceUri() == m_dialect.ns && xml().name() == name; }

    QUrl baseHere() const { return XmlBase::within(m_open.isEmpty() ? m_address : m_open.last().base, xml()); }

    void startElement()
    {
        const OpenElement::Kind parent = m_open.isEmpty() ? OpenElement::Other : m_open.last().kind;
        const QUrl base = baseHere();
        OpenElement::Kind kind = OpenElement::Other;
        if (m_open.isEmpty()) {
            if (xml().namespaceUri() == kAtom03.ns)
                m_dialect = kAtom03;
            kind = isAtom(u"feed") ? OpenElement::Feed : OpenElement::Other;
        } else if (parent == OpenElement::Feed) {
            if (isAtom(u"entry")) {
                m_document.items.append(RssItem{});
                m_entries.append(Entry{});
                kind = OpenElement::Entry;
            } else if (isAtom(u"author") && !m_feedAuthorTaken) {
                kind = OpenElement::FeedAuthor;
            } else if (isAtom(u"title") && !m_document.hasChannelTitle) {
                m_document.hasChannelTitle = true;
                m_document.channelTitle = m_xml.readElementText();
                return;
            }
        } else if (parent == OpenElement::Entry) {
            if (readEntryChild(base))
                return;
            if (isAtom(u"author") && !(m_entries.last().taken & AuthorName))
                kind = OpenElement::EntryAuthor;
        } else if (parent == OpenElement::EntryAuthor && isAtom(u"name") && !(m_entries.last().taken & AuthorName)) {
            m_entries.last().taken |= AuthorName;
            m_document.items.last().author = m_xml.readElementText();
            return;
        } else if (parent == OpenElement::FeedAuthor && isAtom(u"name") && !m_feedAuthorTaken) {
            m_feedAuthorTaken = true;
            m_feedAuthor = m_xml.readElementText();
            return;
        }
        m_open.append(OpenElement{kind, base});
    }

    // Reads a field of the open entry; false when the element is none of them.
    bool readEntryChild(const QUrl &base)
    {
        RssItem &item = m_document.items.last();
        unsigned &taken = m_entries.last().taken;
        if (isAtom(u"title") && !(taken & Title)) {
            taken |= Title;
            item.title = m_xml.readElementText();
            return true;
        }
        if (isAtom(m_dialect.updated) && !(taken & Updated)) {
            taken |= Updated;
            item.pubDate = m_xml.readElementText();
            return true;
        }
        if (isAtom(m_dialect.published) && !(taken & Published)) {
            taken |= Published;
            m_entries.last().published = m_xml.readElementText();
            return true;
        }
        if (isAtom(u"link")) {
            // A link that names no address is none: it neither gives the item
            // the document's own address nor hides a later link.
            const QStringView href = xml().attributes().value(QLatin1String("href"));
            const QString rel = xml().attributes().value(QLatin1String("rel")).trimmed().toString();
            const bool alternate = rel.isEmpty() || rel == u"alternate";
            if (!href.isNull()) {
                if (!(taken & AlternateLink) && (alternate || !(taken & AnyLink)))
                    item.link = XmlBase::resolved(base, href.toString());
                taken |= AnyLink | (alternate ? unsigned(AlternateLink) : 0u);
            }
            m_xml.readElementText();
            return true;
        }
        return false;
    }

    BoundedXmlReader m_xml;
    QUrl m_address;
    Dialect m_dialect = kAtom10;
    RssDocument m_document;
    QList<Entry> m_entries;   // beside the items, one each
    QList<OpenElement> m_open;
    QString m_feedAuthor;
    bool m_feedAuthorTaken = false;
};

} // namespace

std::optional<RssDocument> AtomParser::parse(const QString &text, const QUrl &documentAddress, QString *error)
{
    return AtomReader(text, documentAddress).read(error);
}

} // namespace hyt
