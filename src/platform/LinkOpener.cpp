#include "platform/LinkOpener.h"

#include "platform/Shell.h"

namespace hyt {

QUrl LinkOpener::webOrMailUrl(const QString &link)
{
    const QUrl url(link.trimmed());
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? QUrl() : url;
    if (scheme == QLatin1String("mailto"))
        return url.path().isEmpty() ? QUrl() : url;
    return {};
}

bool LinkOpener::OpenLink(const QString &link)
{
    const QUrl url = webOrMailUrl(link);
    return url.isValid() && m_shell.openUrl(url);
}

} // namespace hyt
