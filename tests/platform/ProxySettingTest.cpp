#include "platform/NetworkFetcher.h"
#include "platform/ProxySetting.h"
#include "support/LoopbackHttpServer.h"
#include "support/LoopbackSocksProxy.h"
#include "support/QtPrinters.h"
#include "support/Wait.h"

#include <QNetworkProxyFactory>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace hyt {
namespace {

using test::LoopbackHttpServer;

// Waits up to 30 s for the callback. On a timeout the expectation fails and a default FetchResult
// comes back, so the caller still goes on to its own checks.
FetchResult fetchNow(NetworkFetcher &fetcher, const QString &address)
{
    std::optional<FetchResult> result;
    // The ticket is declared after result and so is destroyed before it, while the variable the
    // callback writes to still exists.
    auto ticket = fetcher.fetch(address, [&](const FetchResult &r) { result = r; });
    EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }, 30s)) << address.toStdString();
    return result.value_or(FetchResult{});
}

// The process's proxy settings and variables are what they were before the test.
class ProxyScope {
public:
    // Has to be made before a case calls apply() or sets a variable: it saves whatever state it
    // finds.
    ProxyScope()
        : m_proxy(QNetworkProxy::applicationProxy())
        , m_system(QNetworkProxyFactory::usesSystemConfiguration())
    {
        for (const char *name : kVariables)
            m_variables.append(qgetenv(name));
    }
    ~ProxyScope()
    {
        // The program's own choice too: under Wine every case shares one process.
        ProxySetting::apply(QString());
        for (int i = 0; i < int(std::size(kVariables)); ++i) {
            // qgetenv gives a null array for a variable that was not set, so null means remove it
            // again, while an empty value is a value to put back.
            if (m_variables.at(i).isNull())
                qunsetenv(kVariables[i]);
            else
                qputenv(kVariables[i], m_variables.at(i));
        }
        QNetworkProxyFactory::setUseSystemConfiguration(m_system);
        QNetworkProxy::setApplicationProxy(m_proxy);
    }

private:
    static constexpr const char *kVariables[] = {"http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY", "all_proxy"};
    QNetworkProxy m_proxy;
    bool m_system;
    // One entry for each name in kVariables, at the same index.
    QList<QByteArray> m_variables;
};

} // namespace

TEST(ProxySetting, ReadsTheThreeFormsAndRefusesTheRest)
{
    // An empty setting parses to nothing, like the refused ones, yet apply() accepts it: the load
    // test uses it to go back to the system's proxies.
    EXPECT_FALSE(ProxySetting::parse(QString()).has_value());
    EXPECT_EQ(ProxySetting::parse(QStringLiteral("none"))->type(), QNetworkProxy::NoProxy);
    EXPECT_EQ(ProxySetting::parse(QStringLiteral(" NONE "))->type(), QNetworkProxy::NoProxy);
    const auto http = ProxySetting::parse(QStringLiteral("http://proxy.corp.example:8080"));
    ASSERT_TRUE(http.has_value());
    EXPECT_EQ(http->type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(http->hostName(), QStringLiteral("proxy.corp.example"));
    EXPECT_EQ(http->port(), 8080);
    const auto socks = ProxySetting::parse(QStringLiteral("socks5://127.0.0.1:1080/"));
    ASSERT_TRUE(socks.has_value());
    EXPECT_EQ(socks->type(), QNetworkProxy::Socks5Proxy);
    EXPECT_EQ(socks->port(), 1080);
    // Each string breaks one rule: no scheme, no port, a foreign scheme, no host, a path, SOCKS
    // version 4, an unknown word.
    for (const char *refused : {"proxy:8080", "http://proxy", "ftp://proxy:21", "http://:8080", "http://proxy:8080/path",
                                "socks4://proxy:1080", "auto"}) {
        EXPECT_FALSE(ProxySetting::parse(QLatin1String(refused)).has_value()) << refused;
        ProxyScope scope;
        EXPECT_FALSE(ProxySetting::apply(QLatin1String(refused))) << refused;
        // A refused setting leaves the system's configuration in use, not a program without any
        // proxy.
        EXPECT_TRUE(QNetworkProxyFactory::usesSystemConfiguration()) << refused;
    }
}

// The proxy is a loopback server that answers every request itself and keeps
// the request heads; the feed's own address has nobody listening.
TEST(ProxySetting, LoadsGoThroughTheConfiguredOrTheSystemsProxy)
{
    ProxyScope scope;
    LoopbackHttpServer proxy;
    proxy.setFallback([](const QString &) {
        LoopbackHttpServer::Response r;
        r.body = "<rss version=\"2.0\"><channel><title>经代理</title></channel></rss>";
        return r;
    });
    quint16 closedPort = 0;
    {
        // The inner server gets a free port and gives it up at the end of the block; only the
        // number is kept.
        LoopbackHttpServer closed;
        closedPort = closed.port();
    }
    const QString feed = QStringLiteral("http://127.0.0.2:%1/feed.xml").arg(closedPort);
    const QString proxyAddress = QStringLiteral("http://127.0.0.1:%1").arg(proxy.port());
    NetworkFetcher fetcher;

    ASSERT_TRUE(ProxySetting::apply(proxyAddress));
    const FetchResult viaProxy = fetchNow(fetcher, feed);
    EXPECT_TRUE(viaProxy.ok) << viaProxy.error.toStdString();
    EXPECT_TRUE(proxy.lastRequestHead(QStringLiteral("/feed.xml")).startsWith("GET " + feed.toUtf8() + " HTTP/1.1"))
        << proxy.lastRequestHead(QStringLiteral("/feed.xml")).toStdString();
    // The count stays at 1 to the end of the test: no later load may reach this proxy.
    EXPECT_EQ(proxy.totalRequests(), 1);

    // A SOCKS5 proxy sees the target and, through its tunnel, the request.
    test::LoopbackSocksProxy socks("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\n<a/>\n");
    ASSERT_TRUE(ProxySetting::apply(QStringLiteral("socks5://127.0.0.1:%1").arg(socks.port())));
    const FetchResult viaSocks = fetchNow(fetcher, feed);
    EXPECT_TRUE(viaSocks.ok) << viaSocks.error.toStdString();
    EXPECT_EQ(viaSocks.body, "<a/>\n");
    EXPECT_EQ(socks.targets(), QStringList{QStringLiteral("127.0.0.2:%1").arg(closedPort)});
    ASSERT_EQ(socks.heads().size(), 1);
    // Inside the tunnel the client talks as if to the server itself, so the line holds the path
    // alone.
    EXPECT_TRUE(socks.heads().first().startsWith("GET /feed.xml HTTP/1.1")) << socks.heads().first().toStdString();

    // "none" wins over a system proxy.
    qputenv("http_proxy", proxyAddress.toUtf8());
    ASSERT_TRUE(ProxySetting::apply(QStringLiteral("none")));
    // A direct load meets the closed port and fails; the unchanged count shows that the proxy was
    // not asked.
    EXPECT_FALSE(fetchNow(fetcher, feed).ok);
    EXPECT_EQ(proxy.totalRequests(), 1);

    // No setting: the system's, here the http_proxy variable. It never carries loopback
    // addresses, so ask the factory for a host of the internet instead of loading it.
    ASSERT_TRUE(ProxySetting::apply(QString()));
    ProxySetting::Factory factory;
    const QList<QNetworkProxy> system = factory.queryProxy(QNetworkProxyQuery(QUrl(QStringLiteral("http://feeds.example/rss"))));
    ASSERT_FALSE(system.isEmpty());
    EXPECT_EQ(system.first().type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(system.first().port(), proxy.port());
    EXPECT_FALSE(fetchNow(fetcher, feed).ok);
    EXPECT_EQ(proxy.totalRequests(), 1);
    qputenv("no_proxy", "feeds.example");
    // The same factory is asked again, so it has to take notice of a variable set after its first
    // answer. On an empty list value(0) gives a proxy of type DefaultProxy, which fails the check
    // too.
    EXPECT_EQ(factory.queryProxy(QNetworkProxyQuery(QUrl(QStringLiteral("http://feeds.example/rss")))).value(0).type(),
              QNetworkProxy::NoProxy);
}

// A sync service's posts take the loads' road.
TEST(ProxySetting, PostsGoThroughTheConfiguredProxy)
{
    ProxyScope scope;
    LoopbackHttpServer proxy;
    QByteArray posted;
    proxy.setHandler([&posted](const QString &, const QByteArray &body) {
        posted = body;
        LoopbackHttpServer::Response r;
        r.body = R"({"status":0,"content":{}})";
        return r;
    });
    quint16 closedPort = 0;
    {
        LoopbackHttpServer closed;
        closedPort = closed.port();
    }
    const QString api = QStringLiteral("http://127.0.0.2:%1/api/").arg(closedPort);
    ASSERT_TRUE(ProxySetting::apply(QStringLiteral("http://127.0.0.1:%1").arg(proxy.port())));
    NetworkFetcher fetcher;
    std::optional<FetchResult> result;
    fetcher.post(QUrl(api), R"({"op":"getApiLevel"})", [&](const FetchResult &r) { result = r; });
    // Fatal on a timeout, since result is dereferenced right after.
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }, 30s));
    EXPECT_TRUE(result->ok) << result->error.toStdString();
    EXPECT_TRUE(proxy.lastRequestHead(QStringLiteral("/api/")).startsWith("POST " + api.toUtf8() + " HTTP/1.1"))
        << proxy.lastRequestHead(QStringLiteral("/api/")).toStdString();
    EXPECT_EQ(posted, QByteArray(R"({"op":"getApiLevel"})"));
}

} // namespace hyt
