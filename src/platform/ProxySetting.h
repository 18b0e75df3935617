#pragma once

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QString>

#include <optional>

namespace hyt {

// The proxy every load of the program goes through, for the whole process.
//
// A setting is one of:
// - empty: the system's proxy settings (the http_proxy, https_proxy and
//   no_proxy variables on Linux, the system settings on Windows);
// - "none": no proxy at all, whatever the system says;
// - "http://host:port" or "socks5://host:port".
// Anything else is refused and the system's settings are used.
//
// apply() sets Qt's application proxy (which the browser pane follows) and
// the choice that every Factory answers with. The system's proxy never
// carries loopback addresses (as in Qt's own lookup); a proxy named in the
// setting carries every address, local ones too.
class ProxySetting {
public:
    // The proxy a setting names; std::nullopt for the system's settings and for a refused setting.
    static std::optional<QNetworkProxy> parse(const QString &setting);
    // Applies it; false when the setting was refused.
    static bool apply(const QString &setting);

    // A network access manager's proxy factory that follows the applied setting.
    class Factory final : public QNetworkProxyFactory {
    public:
        QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;
    };
};

} // namespace hyt
