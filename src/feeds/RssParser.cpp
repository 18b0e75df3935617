#include "feeds/RssParser.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace hyt {

namespace {

// Qt caps what one entity may expand to, not how often it is used: an entity of
// a few thousand characters referenced on every line of a 16 MiB feed would
// still allocate gigabytes. References may add at most this many characters.
constexpr qsizetype kExpansionAllowance = qsizetype(1) << 22;

// The text is already decoded, so a declared encoding means nothing any more,
// and Qt rejects declarations whose encoding name is malformed.
// Feeds written by scripts often emit blank lines before the declaration,
// which XML forbids; dropping them is harmless.
QString withoutDeclaredEncoding(const QString &text)
{
    static const QRegularExpression leading(QStringLiteral(R"(\A\x{FEFF}?\s+(?=<\?xml\s))"));
    static const QRegularExpression encoding(
        QStringLiteral(R"(\A(\x{FEFF}?<\?xml\s[^?>]*?)\s+encoding\s*=\s*(?:"[^"]*"|'[^']*'))"));
    QString neutral = text;
    const QRegularExpressionMatch blank = leading.match(neutral);
    if (blank.hasMatch())
        neutral.remove(0, blank.capturedEnd());
    const QRegularExpressionMatch m = encoding.match(neutral);
    if (!m.hasMatch())
        return neutral;
    return neutral.remove(m.capturedEnd(1), m.capturedEnd() - m.capturedEnd(1));
}

// Names between '&' and ';', character references excluded.
const QRegularExpression &entityReference()
{
    static const QRegularExpression reference(QStringLiteral(R"(&([^\s&;<>#%"']+);)"));
    return reference;
}

class ExpansionBudget {
public:
    explicit ExpansionBudget(const QXmlStreamEntityDeclarations &declarations)
    {
        for (const QXmlStreamEntityDeclaration &d : declarations) {
            // The first declaration of a name is the binding one.
            const QString name = d.name().toString();
            if (!m_values.contains(name))
                m_values.insert(name, d.value().toString());
        }
    }

    // Whether the declared references in `text`, fully expanded, fit the allowance.
    // Counting references in markup or CDATA too only errs on the safe side.
    bool fits(QStringView text)
    {
        if (m_values.isEmpty())
            return true;
        qsizetype added = 0;
        for (const QRegularExpressionMatch &m : entityReference().globalMatch(text)) {
            added += expandedLength(m.captured(1));
            if (added > kExpansionAllowance)
                return false;
        }
        return true;
    }

private:
    static constexpr qsizetype kOver = kExpansionAllowance + 1;

    // Saturates at kOver so sums cannot overflow. Iterative because Qt accepts
    // entity chains far deeper than a call stack would.
    qsizetype expandedLength(const QString &name)
    {
        struct Pending {
            QString name;
            QRegularExpressionMatchIterator references;
            qsizetype length;
        };
        QList<Pending> stack;
        const auto open = [&](const QString &entity) {
            const auto value = m_values.constFind(entity);
            if (value == m_values.cend() || m_lengths.contains(entity))
                return false;
            m_lengths.insert(entity, kOver); // a cycle reads as over the allowance
            stack.append({entity, entityReference().globalMatch(*value), value->size()});
            return true;
        };
        // The value's length counted the reference itself; swap in its expansion.
        const auto substitute = [&](Pending &into, const QString &entity) {
            const auto length = m_lengths.constFind(entity);
            if (length == m_lengths.cend())
                return; // predefined, external or undeclared: not amplified here
            into.length = *length >= kOver
                ? kOver
                : std::min(kOver, into.length + *length - (entity.size() + 2));
        };
        if (!open(name))
            return m_lengths.value(name, 0);
        while (!stack.isEmpty()) {
            Pending &top = stack.last();
            if (top.length < kOver && top.references.hasNext()) {
                const QString inner = top.references.next().captured(1);
                if (!open(inner))
                    substitute(top, inner);
                continue;
            }
            const QString done = top.name;
            m_lengths.insert(done, top.length);
            stack.removeLast();
            if (!stack.isEmpty())
                substitute(stack.last(), done);
        }
        return m_lengths.value(name);
    }

    QHash<QString, QString> m_values;
    QHash<QString, qsizetype> m_lengths;
};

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
};

} // namespace

std::optional<RssDocument> RssParser::parse(const QString &text)
{
    const QString source = withoutDeclaredEncoding(text);
    QXmlStreamReader reader(source);

    RssDocument doc;
    QList<OpenElement> open;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Expansion happens only after the DTD, where the reader now stands.
            if (!ExpansionBudget(reader.entityDeclarations())
                     .fits(QStringView(source).mid(reader.characterOffset())))
                return std::nullopt;
            break;
        case QXmlStreamReader::StartElement: {
            const OpenElement::Kind parent = open.isEmpty() ? OpenElement::Other : open.last().kind;
            if (parent == OpenElement::Item) {
                OpenElement &item = open.last();
                const int index = fieldIndex(reader);
                if (index >= 0 && !(item.taken & (1u << index))) {
                    item.taken |= 1u << index;
                    field(doc.items[item.item], index) =
                        reader.readElementText(QXmlStreamReader::IncludeChildElements);
                    break;
                }
            } else if (parent == OpenElement::Channel) {
                if (isPlain(reader, u"item")) {
                    doc.items.append(RssItem{});
                    open.append(OpenElement{OpenElement::Item, doc.items.size() - 1});
                    break;
                }
                if (!doc.hasChannelTitle && isPlain(reader, u"title")) {
                    doc.hasChannelTitle = true;
                    doc.channelTitle =
                        reader.readElementText(QXmlStreamReader::IncludeChildElements);
                    break;
                }
            }
            open.append(OpenElement{isPlain(reader, u"channel") ? OpenElement::Channel
                                                                : OpenElement::Other});
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty())
                open.removeLast();
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return std::nullopt;
    return doc;
}

} // namespace hyt
