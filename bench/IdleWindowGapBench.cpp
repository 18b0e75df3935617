// The floor of the gap benchmarks: a shown Qt window doing nothing, under the
// same probe for as long as an iteration of the others about lasts. Its
// `gap_ms` is what the event loop, the timer and the machine's load alone
// leave between two ticks.
#include "BenchSize.h"
#include "GapProbe.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

const int kIdleMs = hyt::bench::sized(2000, 300);

void BM_GapIdleWindow(benchmark::State &state)
{
    QWidget window;
    window.resize(700, 500);
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    hyt::bench::GapProbe probe;
    double longestGap = 0;
    for (auto _ : state) {
        probe.start();
        QEventLoop loop;
        QTimer::singleShot(kIdleMs, &loop, &QEventLoop::quit);
        loop.exec();
        probe.stop();
        longestGap = std::max(longestGap, probe.longestMs());
    }
    state.counters["gap_ms"] = longestGap;
    state.counters["held_ms"] = std::max(0.0, longestGap - hyt::bench::GapProbe::kIntervalMs);
}

} // namespace

BENCHMARK(BM_GapIdleWindow)->Unit(benchmark::kMillisecond)->Iterations(hyt::bench::sized(5, 1))->UseRealTime();
