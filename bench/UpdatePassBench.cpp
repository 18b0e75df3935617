// One update pass over 100 sources of 50 items each, ten sources on each of
// the loopback hosts 127.0.0.1 to 127.0.0.10, every answer 200 ms late: from
// the start of the pass to the last item stored. The benchmark's CPU time is
// only the thread that runs the pass; what the pass costs is in its counters
// (ThreadCpu.h): worker_cpu_ms, where documents are parsed and stored, and
// reader_cpu_ms, every thread of the reader.
#include "BenchDatabase.h"
#include "BenchPass.h"
#include "BenchSize.h"
#include "LoopbackSources.h"
#include "ThreadCpu.h"

#include "feeds/NewItems.h"
#include "feeds/UpdateCycle.h"
#include "support/RssBuilder.h"

#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>

using namespace hyt;

namespace {

const int kHosts = bench::sized(10, 2);
const int kSourcesPerHost = bench::sized(10, 5);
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
    bench::PassCpu cpu;

    for (auto _ : state) {
        state.PauseTiming();
        ++g_generation;
        cycle.resetSharedState();
        QEventLoop loop;
        QObject::connect(&cycle, &UpdateCycle::passFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        state.ResumeTiming();
        cpu.start();
        cycle.onTimer3();
        loop.exec();
        // The pass's checkpoint comes after its end; its CPU is the worker's all the same.
        state.PauseTiming();
        pass.settle();
        cpu.stop();
        state.ResumeTiming();
        if (newItems.count() != kHosts * kSourcesPerHost * kItemsPerSource) {
            state.SkipWithError(QStringLiteral("the pass stored %1 items").arg(newItems.count()).toUtf8().constData());
            break;
        }
    }
    state.counters["items"] = newItems.count();
    cpu.report(state);
}

} // namespace

BENCHMARK(BM_UpdatePass)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(5, 1))->UseRealTime();
