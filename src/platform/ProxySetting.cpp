/*
 * Turns the setting text into one process-wide proxy choice. apply() parses it, stores the result
 * under a mutex and then sets Qt's application-wide proxy to match. Each Factory reads the stored
 * choice on every query, so managers holding one follow a later apply() without being rebuilt.
 */
#include "platform/ProxySetting.h"

#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

namespace hyt {

namespace {

// Managers ask from whatever thread they live on.
struct Applied {
    QMutex mutex;
    std::optional<QNetworkProxy> proxy;   // none: the system's settings
};

Applied &applied()
{
    static Applied instance;
    return instance;
}

} // namespace

std::optional<QNetworkProxy> ProxySetting::parse(const QString &setting)
{
    const QString text = setting.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || url.port() <= 0 || (!url.path().isEmpty() && url.path() != u"/")
        || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    QNetworkProxy::ProxyType type;
    if (scheme == u"http")
        type = QNetworkProxy::HttpProxy;
    else if (scheme == u"socks5")
        type = QNetworkProxy::Socks5Proxy;
    else
        return std::nullopt;
    return QNetworkProxy(type, url.host(), quint16(url.port()), url.userName(), url.password());
}

bool ProxySetting::apply(const QString &setting)
{
    const std::optional<QNetworkProxy> proxy = parse(setting);
    {
        QMutexLocker lock(&applied().mutex);
        applied().proxy = proxy;
    }
    if (!proxy) {
        // In Qt an application proxy and a proxy factory displace each other, so the one that
        // should hold is set last, here and below.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        return setting.trimmed().isEmpty();
    }
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(*proxy);
    return true;
}

QList<QNetworkProxy> ProxySetting::Factory::queryProxy(const QNetworkProxyQuery &query)
{
    {
        QMutexLocker lock(&applied().mutex);
        if (applied().proxy)
            return {*applied().proxy};
    }
    // As Qt's own lookup: the system's proxy never carries loopback addresses.
    const QString host = query.peerHostName();
    // A host name that is not an IP literal gives a null address, which is not loopback.
    const QHostAddress address(host);
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || address.isLoopback())
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    return systemProxyForQuery(query);
}

} // namespace hyt
