// One update pass over 1,000 sources of 50 items each, on ten hosts, every
// answer 200 ms late: over HTTP/2 and TLS (one port of 127.0.0.1 a host), and
// for comparison over HTTP/1.1 (the loopback hosts 127.0.0.1 to 127.0.0.10).
// What the pass costs in CPU is in its counters, as in UpdatePassBench.
#include "BenchDatabase.h"
#include "BenchPass.h"
#include "BenchSize.h"
#include "LoopbackSources.h"
#include "ThreadCpu.h"

#include "feeds/NewItems.h"
#include "feeds/UpdateCycle.h"
#include "support/Http2FeedServer.h"
#include "support/RssBuilder.h"

#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace hyt;

namespace {

const int kHosts = bench::sized(10, 2);
const int kSourcesPerHost = bench::sized(100, 5);
constexpr int kItemsPerSource = 50;
constexpr int kAnswerDelayMs = 200;

void runPasses(benchmark::State &state, bench::BenchDatabase &db, bench::BenchPass &pass)
{
    bench::PassCpu cpu;
    for (auto _ : state) {
        state.PauseTiming();
        // The same documents every pass: their items are new again.
        db.exec(QStringLiteral("delete from newrss"));
        pass.cycle.resetSharedState();
        QEventLoop loop;
        QObject::connect(&pass.cycle, &UpdateCycle::passFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        state.ResumeTiming();
        cpu.start();
        pass.cycle.onTimer3();
        loop.exec();
        cpu.stop();
        state.PauseTiming();
        // NewItems holds at most kMaxCount of them.
        const int stored = db.scalar(QStringLiteral("select count(*) from newrss")).toInt();
        if (stored != kHosts * kSourcesPerHost * kItemsPerSource
            || pass.newItems.count() != std::min<int>(stored, NewItems::kMaxCount)) {
            state.SkipWithError(QStringLiteral("the pass stored %1 items").arg(stored).toUtf8().constData());
            break;
        }
        state.counters["items"] = stored;
        state.ResumeTiming();
    }
    cpu.report(state);
}

void BM_PassOverHttp2(benchmark::State &state)
{
    test::Http2FeedServer server(kHosts, kAnswerDelayMs, kItemsPerSource);
    if (!server.started()) {
        state.SkipWithError(server.error().toUtf8().constData());
        return;
    }
    bench::BenchDatabase db;
    for (int host = 0; host < kHosts; ++host) {
        for (int source = 0; source < kSourcesPerHost; ++source) {
            db.exec(QStringLiteral("insert into rssid (bt, lj, gx, bs) values ('源%1-%2', '%3', -1, 0)")
                        .arg(host)
                        .arg(source)
                        .arg(server.url(host, QStringLiteral("/feed%1.xml").arg(source))));
        }
    }
    bench::BenchPass pass(db.path());
    pass.fetcher.setTlsConfiguration(server.tlsConfiguration());
    runPasses(state, db, pass);
}

void BM_PassOverHttp11(benchmark::State &state)
{
    bench::BenchDatabase db;
    const bench::LoopbackSources servers(db, kHosts, kSourcesPerHost, kAnswerDelayMs, [](int host, const QString &path) {
        return test::rssDocumentOf(QStringLiteral("h%1%2-").arg(host).arg(path), kItemsPerSource);
    });
    bench::BenchPass pass(db.path());
    runPasses(state, db, pass);
}

} // namespace

BENCHMARK(BM_PassOverHttp2)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1))->UseRealTime();
BENCHMARK(BM_PassOverHttp11)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1))->UseRealTime();
