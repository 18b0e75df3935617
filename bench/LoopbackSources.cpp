/*
 * Starts one HTTP server per loopback host and enters perHost feed addresses for each in rssid,
 * through the database's side connection. Requests are answered by a fallback that builds the body
 * from host and path on demand.
 */
#include "LoopbackSources.h"

#include "BenchDatabase.h"

#include <QHostAddress>

namespace hyt::bench {

LoopbackSources::LoopbackSources(BenchDatabase &db, int hosts, int perHost, int delayMs, Body body)
{
    for (int host = 1; host <= hosts; ++host) {
        auto server = std::make_unique<test::LoopbackHttpServer>(QHostAddress(QStringLiteral("127.0.0.%1").arg(host)));
        server->setExtraDelay(delayMs);
        // Host and body are captured by value because the fallback runs after the constructor has
        // returned.
        server->setFallback([host, body](const QString &path) {
            test::LoopbackHttpServer::Response response;
            response.body = body(host, path);
            response.headers = {{"Content-Type", "application/rss+xml; charset=utf-8"}};
            return response;
        });
        for (int source = 0; source < perHost; ++source) {
            db.exec(QStringLiteral("insert into rssid (bt, lj, gx, bs) values ('源%1-%2', '%3', -1, 0)")
                        .arg(host)
                        .arg(source)
                        .arg(server->url(QStringLiteral("/feed%1.xml").arg(source))));
        }
        // Appending in host order is what lets host(1) find its server at index 0.
        m_servers.push_back(std::move(server));
    }
}

LoopbackSources::~LoopbackSources() = default;

} // namespace hyt::bench
