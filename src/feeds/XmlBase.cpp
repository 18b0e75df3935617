#include "feeds/XmlBase.h"

#include "feeds/BoundedXmlReader.h"
#include "feeds/FeedNamespaces.h"

#include <QXmlStreamReader>

namespace hyt {

namespace {

bool usable(const QUrl &base)
{
    return base.isValid() && !base.isEmpty();
}

bool isSchemeCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-'
        || c == u'.';
}

// Whether the reference starts with a scheme, as nearly every link does: told
// without building a QUrl, which would cost more than reading the item.
bool hasScheme(QStringView reference)
{
    if (reference.isEmpty() || !reference.front().isLetter() || reference.front().unicode() > 0x7F)
        return false;
    for (const QChar c : reference.sliced(1)) {
        if (c == u':')
            return true;
        if (!isSchemeCharacter(c))
            return false;
    }
    return false;
}

} // namespace

QUrl XmlBase::within(const QUrl &outer, const BoundedXmlReader &reader)
{
    if (!reader.mayDeclareXmlBase())
        return outer;
    for (const QXmlStreamAttribute &attribute : reader.xml().attributes()) {
        if (attribute.namespaceUri() == FeedNamespaces::xml && attribute.name() == u"base") {
            const QUrl url(attribute.value().trimmed().toString());
            return usable(outer) ? outer.resolved(url) : url;
        }
    }
    return outer;
}

QString XmlBase::resolved(const QUrl &base, const QString &reference)
{
    if (!usable(base) || hasScheme(QStringView(reference).trimmed()))
        return reference;
    const QUrl url(reference.trimmed());
    return url.isRelative() ? base.resolved(url).toString() : reference;
}

} // namespace hyt
