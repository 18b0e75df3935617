// One update pass over 100 sources of 50 items each, ten sources on each of
// the loopback hosts 127.0.0.1 to 127.0.0.10, every answer 200 ms late: from
// the start of the pass to the last item stored.
#include "BenchDatabase.h"
#include "BenchPass.h"
#include "LoopbackSources.h"

#include "feeds/NewItems.h"
#include "feeds/UpdateCycle.h"
#include "support/RssBuilder.h"

#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>

using namespace hyt;

namespace {

constexpr int kHosts = 10;
constexpr int kSourcesPerHost = 10;
constexpr int kItemsPerSource = 50;
constexpr int kAnswerDelayMs = 200;

std::atomic<int> g_generation{0};

void BM_UpdatePass(benchmark::State &state)
{
    bench::BenchDatabase db;
    // Fresh titles at every pass, so every item is new and stored.
    const bench::LoopbackSources servers(db, kHosts, kSourcesPerHost, kAnswerDelayMs, [](int host, const QString &path) {
        return test::rssDocumentOf(QStringLiteral("host%1%2-g%3-").arg(host).arg(path).arg(g_generation.load()),
                                   kItemsPerSource);
    });
    bench::BenchPass pass(db.path());
    UpdateCycle &cycle = pass.cycle;
    const NewItems &newItems = pass.newItems;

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
