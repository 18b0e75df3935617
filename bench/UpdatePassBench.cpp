// One update pass over 100 sources of 50 items each, ten sources on each of
// the loopback hosts 127.0.0.1 to 127.0.0.10, every answer 200 ms late: from
// the start of the pass to the last item stored.
#include "BenchDatabase.h"

#include "feeds/FeedIngestion.h"
#include "feeds/FeedReader.h"
#include "feeds/NewItems.h"
#include "feeds/TrayIconSwitch.h"
#include "feeds/UpdateCycle.h"
#include "platform/NetworkFetcher.h"
#include "store/DatabaseView.h"
#include "support/LoopbackHttpServer.h"
#include "support/RssBuilder.h"

#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

using namespace hyt;

namespace {

constexpr int kHosts = 10;
constexpr int kSourcesPerHost = 10;
constexpr int kItemsPerSource = 50;
constexpr int kAnswerDelayMs = 200;

class NoTray : public TrayIconSwitch {
public:
    void TraySetIcon(int) override {}
};

std::atomic<int> g_generation{0};

void BM_UpdatePass(benchmark::State &state)
{
    std::vector<std::unique_ptr<test::LoopbackHttpServer>> servers;
    bench::BenchDatabase db;
    for (int host = 1; host <= kHosts; ++host) {
        auto server = std::make_unique<test::LoopbackHttpServer>(QHostAddress(QStringLiteral("127.0.0.%1").arg(host)));
        server->setExtraDelay(kAnswerDelayMs);
        // Fresh titles at every pass, so every item is new and stored.
        server->setFallback([host](const QString &path) {
            test::LoopbackHttpServer::Response response;
            response.body = test::rssDocumentOf(
                QStringLiteral("host%1%2-g%3-").arg(host).arg(path).arg(g_generation.load()), kItemsPerSource);
            response.headers = {{"Content-Type", "application/rss+xml; charset=utf-8"}};
            return response;
        });
        for (int source = 0; source < kSourcesPerHost; ++source) {
            db.exec(QStringLiteral("insert into rssid (bt, lj, gx, bs) values ('源%1-%2', '%3', -1, 0)")
                        .arg(host)
                        .arg(source)
                        .arg(server->url(QStringLiteral("/feed%1.xml").arg(source))));
        }
        servers.push_back(std::move(server));
    }

    DatabaseView items, sources;
    items.setDatabaseName(db.path());
    items.setRecordSource(QStringLiteral("newrss"));
    sources.setDatabaseName(db.path());
    sources.setRecordSource(QStringLiteral("rssid"));
    NewItems newItems;
    NoTray tray;
    NetworkFetcher fetcher;
    FeedReader reader(fetcher);
    FeedIngestion ingestion(reader, items, newItems);
    UpdateCycle cycle(reader, ingestion, sources, newItems, tray);

    for (auto _ : state) {
        state.PauseTiming();
        ++g_generation;
        cycle.resetSharedState();
        QEventLoop loop;
        QObject::connect(&cycle, &UpdateCycle::passFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        state.ResumeTiming();
        cycle.onTimer3();
        loop.exec();
        if (newItems.count() != kHosts * kSourcesPerHost * kItemsPerSource) {
            state.SkipWithError(QStringLiteral("the pass stored %1 items").arg(newItems.count()).toUtf8().constData());
            break;
        }
    }
    state.counters["items"] = newItems.count();
}

} // namespace

BENCHMARK(BM_UpdatePass)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
