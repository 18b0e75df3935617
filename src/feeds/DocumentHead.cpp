#include "feeds/DocumentHead.h"

#include "feeds/BoundedXmlReader.h"

namespace hyt {

namespace {

std::optional<DocumentHead::Root> rootIn(const QString &text)
{
    BoundedXmlReader reader(text);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamReader &xml = reader.xml();
        return DocumentHead::Root{xml.namespaceUri().toString(), xml.name().toString(), !xml.prefix().isEmpty()};
    }
    return std::nullopt;
}

// Only as far as the document element, which nearly always stands near the
// start: looking there first spares reading a large document twice.
std::optional<DocumentHead::Root> rootOf(const QString &text)
{
    constexpr qsizetype kPeek = 4096;
    if (text.size() > kPeek) {
        if (std::optional<DocumentHead::Root> root = rootIn(text.first(kPeek)))
            return root;
    }
    return rootIn(text);
}

} // namespace

QChar DocumentHead::firstSignificant() const
{
    for (const QChar c : m_text) {
        if (c != QChar::ByteOrderMark && c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return c;
    }
    return {};
}

const std::optional<DocumentHead::Root> &DocumentHead::root() const
{
    if (!m_root)
        m_root = rootOf(m_text);
    return *m_root;
}

} // namespace hyt
