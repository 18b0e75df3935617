/*
 * Works out the base address in force inside an XML element and resolves relative links against
 * it. Nothing is stored between calls: the caller passes the base around the element to within,
 * then gives the result to resolved with each link.
 */
#include "feeds/XmlBase.h"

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
        // The first character outside the scheme set ends the search, so news/a:b stops at the
        // slash and counts as having no scheme.
        if (c == u':')
            return true;
        if (!isSchemeCharacter(c))
            return false;
    }
    return false;
}

} // namespace

QUrl XmlBase::within(const QUrl &outer, const QXmlStreamReader &xml)
{
    for (const QXmlStreamAttribute &attribute : xml.attributes()) {
        if (attribute.namespaceUri() == FeedNamespaces::xml && attribute.name() == u"base") {
            const QUrl url(attribute.value().trimmed().toString());
            return usable(outer) ? outer.resolved(url) : url;
        }
    }
    return outer;
}

bool XmlBase::isRelative(const QString &reference)
{
    return !hasScheme(QStringView(reference).trimmed()) && QUrl(reference.trimmed()).isRelative();
}

QString XmlBase::resolved(const QUrl &base, const QString &reference)
{
    if (!usable(base) || !isRelative(reference))
        return reference;
    return base.resolved(QUrl(reference.trimmed())).toString();
}

} // namespace hyt
