#include "feeds/BoundedXmlReader.h"

#include "feeds/ExpansionBudget.h"

#include <QStringView>

namespace hyt {

namespace {

bool isBlank(QChar c)
{
    return c.isSpace();
}

qsizetype skipBlanks(QStringView text, qsizetype from)
{
    while (from < text.size() && isBlank(text[from]))
        ++from;
    return from;
}

// Feeds written by scripts often emit blank lines before the declaration,
// which XML forbids; dropping them (and a byte-order mark) is harmless.
qsizetype leadingBlanks(QStringView text)
{
    const qsizetype start = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    const qsizetype declaration = skipBlanks(text, start);
    if (declaration == start)
        return 0;
    const QStringView rest = text.sliced(declaration);
    return rest.startsWith(u"<?xml") && rest.size() > 5 && isBlank(rest[5]) ? declaration : 0;
}

struct Span {
    qsizetype begin = -1;
    qsizetype end = -1;
};

// The encoding pseudo-attribute of a leading XML declaration with the blanks
// before it. Only the declaration's own characters are looked at: its
// attributes end at the first '?' or '>'.
Span declaredEncoding(QStringView text)
{
    const qsizetype open = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    if (!text.sliced(open).startsWith(u"<?xml") || text.size() <= open + 5 || !isBlank(text[open + 5]))
        return {};
    const qsizetype first = open + 6;   // where blanks before an attribute may start
    qsizetype close = first;
    while (close < text.size() && text[close] != u'?' && text[close] != u'>')
        ++close;
    const QStringView attributes = text.first(close);
    for (qsizetype name = attributes.indexOf(u"encoding", first); name >= 0;
         name = attributes.indexOf(u"encoding", name + 1)) {
        qsizetype begin = name;
        while (begin > first && isBlank(text[begin - 1]))
            --begin;
        if (begin == name)
            continue;
        qsizetype at = skipBlanks(text, name + 8);
        if (at >= text.size() || text[at] != u'=')
            continue;
        at = skipBlanks(text, at + 1);
        if (at >= text.size() || (text[at] != u'"' && text[at] != u'\''))
            continue;
        const qsizetype quote = text.indexOf(text[at], at + 1);
        if (quote >= 0)
            return {begin, quote + 1};
    }
    return {};
}

// The text is already decoded, so a declared encoding means nothing any more,
// and Qt rejects declarations whose encoding name is malformed.
QString withoutDeclaredEncoding(const QString &text)
{
    QString neutral = text;
    neutral.remove(0, leadingBlanks(neutral));
    const Span encoding = declaredEncoding(neutral);
    if (encoding.begin >= 0)
        neutral.remove(encoding.begin, encoding.end - encoding.begin);
    return neutral;
}

qsizetype indexAfter(QStringView text, qsizetype from, QStringView terminator)
{
    const qsizetype at = text.indexOf(terminator, from);
    return at < 0 ? text.size() : at + terminator.size();
}

// Whether some tag holds more than `limit` attributes, counted as '=' outside
// quoted values; comments, CDATA sections and processing instructions are
// skipped. Runs before parsing because QXmlStreamReader spends time quadratic
// in the attributes of a start tag before it reports the tag at all.
bool hasCrowdedTag(QStringView text, int limit)
{
    qsizetype i = 0;
    while ((i = text.indexOf(u'<', i)) >= 0) {
        const QStringView rest = text.sliced(i);
        if (rest.startsWith(u"<!--")) {
            i = indexAfter(text, i + 4, u"-->");
            continue;
        }
        if (rest.startsWith(u"<![CDATA[")) {
            i = indexAfter(text, i + 9, u"]]>");
            continue;
        }
        if (rest.startsWith(u"<?")) {
            i = indexAfter(text, i + 2, u"?>");
            continue;
        }
        int equals = 0;
        QChar quote;
        for (++i; i < text.size(); ++i) {
            const QChar c = text[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'=') {
                if (++equals > limit)
                    return true;
            } else if (c == u'>') {
                break;
            }
        }
    }
    return false;
}

} // namespace

BoundedXmlReader::BoundedXmlReader(const QString &text)
    : m_source(withoutDeclaredEncoding(text))
    , m_reader(m_source)
{
    if (hasCrowdedTag(m_source, kMaxAttributes))
        overstep(QStringLiteral("more than %1 attributes in one tag").arg(kMaxAttributes));
}

QXmlStreamReader::TokenType BoundedXmlReader::readNext()
{
    switch (m_reader.readNext()) {
    case QXmlStreamReader::DTD:
        checkEntities();
        break;
    case QXmlStreamReader::StartElement:
        if (++m_depth > kMaxDepth)
            overstep(QStringLiteral("elements nested deeper than %1").arg(kMaxDepth));
        break;
    case QXmlStreamReader::EndElement:
        --m_depth;
        break;
    default:
        break;
    }
    return m_reader.hasError() ? QXmlStreamReader::Invalid : m_reader.tokenType();
}

QString BoundedXmlReader::readElementText()
{
    QString text;
    for (int open = 1; open > 0;) {
        switch (readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += m_reader.text();
            break;
        case QXmlStreamReader::StartElement:
            ++open;
            break;
        case QXmlStreamReader::EndElement:
            --open;
            break;
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::EndDocument:
            return text;
        default:
            break;
        }
    }
    return text;
}

// Expansion happens only after the DTD, where the reader now stands.
void BoundedXmlReader::checkEntities()
{
    if (!ExpansionBudget(m_reader.entityDeclarations()).fits(QStringView(m_source).sliced(m_reader.characterOffset())))
        overstep(QStringLiteral("entity expansion over the allowance"));
}

void BoundedXmlReader::overstep(const QString &why)
{
    m_overBounds = true;
    m_reader.raiseError(why);
}

QString BoundedXmlReader::errorText() const
{
    return QStringLiteral("line %1: %2").arg(m_reader.lineNumber()).arg(m_reader.errorString());
}

} // namespace hyt
