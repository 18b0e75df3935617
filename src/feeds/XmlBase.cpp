#include "feeds/XmlBase.h"

#include "feeds/FeedNamespaces.h"

#include <QXmlStreamReader>

namespace hyt {

namespace {

bool usable(const QUrl &base)
{
    return base.isValid() && !base.isEmpty();
}

} // namespace

QUrl XmlBase::within(const QUrl &outer, const QXmlStreamReader &xml)
{
    const QStringView declared = xml.attributes().value(FeedNamespaces::xml.toString(), QLatin1String("base"));
    if (declared.isNull())
        return outer;
    const QUrl url(declared.trimmed().toString());
    return usable(outer) ? outer.resolved(url) : url;
}

QString XmlBase::resolved(const QUrl &base, const QString &reference)
{
    const QUrl url(reference.trimmed());
    if (!url.isRelative() || !usable(base))
        return reference;
    return base.resolved(url).toString();
}

} // namespace hyt
