#include "feeds/OpmlReader.h"

#include "feeds/FeedDecoder.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace hyt {

namespace {

// The text is decoded already: a declared encoding means nothing any more.
QString withoutDeclaredEncoding(const QString &text)
{
    static const QRegularExpression encoding(
        QStringLiteral(R"(\A(\x{FEFF}?\s*<\?xml\s[^?>]*?)\s+encoding\s*=\s*(?:"[^"]*"|'[^']*'))"));
    QString neutral = text;
    const QRegularExpressionMatch m = encoding.match(neutral);
    if (m.hasMatch())
        neutral.remove(m.capturedEnd(1), m.capturedEnd() - m.capturedEnd(1));
    // Some writers put blank lines before the declaration, which XML forbids.
    static const QRegularExpression leading(QStringLiteral(R"(\A\x{FEFF}?\s+(?=<\?xml\s))"));
    const QRegularExpressionMatch blank = leading.match(neutral);
    if (blank.hasMatch())
        neutral.remove(0, blank.capturedEnd());
    return neutral;
}

QString attribute(const QXmlStreamAttributes &attributes, QStringView name)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.namespaceUri().isEmpty() && a.name().compare(name, Qt::CaseInsensitive) == 0)
            return a.value().toString();
    }
    return {};
}

} // namespace

std::optional<QList<OpmlSource>> OpmlReader::read(const QByteArray &bytes)
{
    QXmlStreamReader reader(withoutDeclaredEncoding(FeedDecoder::decode(bytes)));
    QList<OpmlSource> sources;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (!rootSeen) {
            rootSeen = true;
            if (reader.name() != u"opml")
                return std::nullopt;
            continue;
        }
        if (reader.name() != u"outline")
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString address = attribute(attributes, u"xmlUrl");
        if (address.trimmed().isEmpty())
            continue;
        QString name = attribute(attributes, u"text");
        if (name.isEmpty())
            name = attribute(attributes, u"title");
        sources.append({name, address});
    }
    if (reader.hasError() || !rootSeen)
        return std::nullopt;
    return sources;
}

} // namespace hyt
