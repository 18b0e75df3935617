#include "platform/NetworkFetcher.h"
#include "support/Http2FeedServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace hyt {
namespace {

using test::Http2FeedServer;
using test::waitUntil;

// A host that answers over HTTP/2 takes as many loads at once as its one
// connection carries, not the six an HTTP/1.1 host gets; and it holds one slot
// of the global bound for all of them, so two such hosts run beside each
// other under a global bound of two.
TEST(Http2Fetch, AHostOnHttp2TakesItsStreamsAtOnceUnderOneGlobalSlot)
{
    constexpr int kHosts = 2;
    constexpr int kLoadsPerHost = 20;
    Http2FeedServer server(kHosts, 500);
    if (!server.started())
        GTEST_SKIP() << server.error().toStdString();

    NetworkFetcher::Limits limits;
    limits.inAll = 2;
    NetworkFetcher fetcher(limits);
    fetcher.setTlsConfiguration(server.tlsConfiguration());

    std::vector<std::shared_ptr<FetchTicket>> tickets;
    int done = 0, ok = 0;
    for (int host = 0; host < kHosts; ++host) {
        for (int i = 0; i < kLoadsPerHost; ++i) {
            tickets.push_back(fetcher.fetch(server.url(host, QStringLiteral("/feed%1.xml").arg(i)), [&](const FetchResult &r) {
                ++done;
                ok += r.ok && r.body.contains("<item>");
            }));
        }
    }
    ASSERT_TRUE(waitUntil([&] { return done == kHosts * kLoadsPerHost; }, std::chrono::seconds(30)));
    EXPECT_EQ(ok, kHosts * kLoadsPerHost);

    for (int host = 0; host < kHosts; ++host) {
        QByteArray peak;
        bool answered = false;
        auto ticket = fetcher.fetch(server.url(host, QStringLiteral("/peak")), [&](const FetchResult &r) {
            peak = r.body;
            answered = true;
        });
        ASSERT_TRUE(waitUntil([&] { return answered; }));
        // The handshake tells the protocol; the loads then go at once.
        EXPECT_GT(peak.toInt(), limits.perHost) << "host " << host;
    }
}

// The TLS handshake already tells that a host speaks HTTP/2: a pass's loads to
// a host it has not met yet all go at once, not six before the first answer.
TEST(Http2Fetch, AHostNotMetYetTakesAllItsLoadsBeforeItsFirstAnswer)
{
    constexpr int kLoads = 20;
    Http2FeedServer server(1, 500);
    if (!server.started())
        GTEST_SKIP() << server.error().toStdString();
    NetworkFetcher fetcher;
    fetcher.setTlsConfiguration(server.tlsConfiguration());
    ASSERT_LT(fetcher.limits().perHost, kLoads);

    std::vector<std::shared_ptr<FetchTicket>> tickets;
    int done = 0;
    for (int i = 0; i < kLoads; ++i)
        tickets.push_back(fetcher.fetchForPass(server.url(0, QStringLiteral("/feed%1.xml").arg(i)),
                                               [&](const FetchResult &) { ++done; }));
    ASSERT_TRUE(waitUntil([&] { return done == kLoads; }, std::chrono::seconds(30)));

    QByteArray peak;
    bool answered = false;
    auto ticket = fetcher.fetch(server.url(0, QStringLiteral("/peak")), [&](const FetchResult &r) {
        peak = r.body;
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_EQ(peak.toInt(), kLoads);
}

} // namespace
} // namespace hyt
