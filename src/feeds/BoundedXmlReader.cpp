#include "feeds/BoundedXmlReader.h"

#include <QRegularExpression>

namespace hyt {

namespace {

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

} // namespace

BoundedXmlReader::BoundedXmlReader(const QString &text)
    : m_source(withoutDeclaredEncoding(text))
    , m_reader(m_source)
{
}

} // namespace hyt
