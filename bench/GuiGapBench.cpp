// The longest time the GUI thread's event loop is held during an update pass,
// seen by a precise 5 ms timer on that thread: `gap_ms` is the longest
// interval between two of its ticks (the pass's start and end count as
// ticks), `held_ms` the same less the timer's own 5 ms. The benchmark's time
// is the pass's wall time. Sources of 50 items sit on the loopback hosts
// 127.0.0.1 to 127.0.0.10 and answer 200 ms late; every item is new.
//
// Cases: 100 sources; 1,000 sources; 1,000 sources whose first answers 5 s
// late; 100 sources with every commit of every connection slowed by 10 ms.
// Their floor is BM_GapIdleWindow (IdleWindowGapBench.cpp).
#include "BenchDatabase.h"
#include "BenchPass.h"
#include "BenchSize.h"
#include "GapProbe.h"
#include "LoopbackSources.h"

#include "feeds/NewItems.h"
#include "feeds/UpdateCycle.h"
#include "support/LoopbackHttpServer.h"
#include "support/RssBuilder.h"

#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace hyt;

namespace {

constexpr int kHosts = 10;
constexpr int kItemsPerSource = 50;
constexpr int kAnswerDelayMs = 200;
const int kLateFirstMs = bench::sized(5000, 1000);

std::atomic<int> g_generation{0};
std::atomic<bool> g_slowCommits{false};

// Every connection opened in this process gets a commit hook that sleeps
// while the slow case runs: a disk whose flush takes 10 ms.
int slowCommit(void *)
{
    if (g_slowCommits.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}

int installSlowCommit(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    sqlite3_commit_hook(db, &slowCommit, nullptr);
    return SQLITE_OK;
}

const bool g_hookInstalled = [] {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&installSlowCommit));
    return true;
}();

QByteArray feedBody(int host, const QString &path)
{
    return test::rssDocumentOf(QStringLiteral("host%1%2-g%3-").arg(host).arg(path).arg(g_generation.load()),
                               kItemsPerSource);
}

void runGapPass(benchmark::State &state, int sources, bool lateFirst, bool slowCommits)
{
    const int perHost = sources / kHosts;
    bench::BenchDatabase db;
    db.exec(QStringLiteral("begin"));
    bench::LoopbackSources servers(db, kHosts, perHost, kAnswerDelayMs, feedBody);
    db.exec(QStringLiteral("commit"));
    // The sources come in rowid order: the first is host 1's feed0.
    const QString firstPath = QStringLiteral("/feed0.xml");

    bench::BenchPass pass(db.path());
    UpdateCycle &cycle = pass.cycle;
    const NewItems &newItems = pass.newItems;
    bench::GapProbe probe;

    double longestGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++g_generation;
        if (lateFirst) {
            test::LoopbackHttpServer::Response late;
            late.body = feedBody(1, firstPath);
            late.delayMs = kLateFirstMs;
            servers.host(1).setResponse(firstPath, late);
        }
        cycle.resetSharedState();
        const int storedBefore = db.scalar(QStringLiteral("select count(*) from newrss")).toInt();
        g_slowCommits = slowCommits;
        QEventLoop loop;
        QObject::connect(&cycle, &UpdateCycle::passFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        state.ResumeTiming();
        probe.start();
        // The pass starts from the event loop, so its setting out is measured too.
        QTimer::singleShot(0, &cycle, &UpdateCycle::onTimer3);
        loop.exec();
        probe.stop();
        state.PauseTiming();
        g_slowCommits = false;
        longestGap = std::max(longestGap, probe.longestMs());
        const int stored = db.scalar(QStringLiteral("select count(*) from newrss")).toInt() - storedBefore;
        if (stored != sources * kItemsPerSource
            || newItems.count() != std::min<int>(stored, NewItems::kMaxCount)) {
            state.SkipWithError(QStringLiteral("the pass stored %1 items").arg(stored).toUtf8().constData());
            break;
        }
        state.ResumeTiming();
    }
    state.counters["gap_ms"] = longestGap;
    state.counters["held_ms"] = std::max(0.0, longestGap - bench::GapProbe::kIntervalMs);
}

void BM_GuiGap100(benchmark::State &state)
{
    runGapPass(state, bench::sized(100, 20), false, false);
}

void BM_GuiGap1000(benchmark::State &state)
{
    runGapPass(state, bench::sized(1000, 100), false, false);
}

void BM_GuiGap1000FirstLate(benchmark::State &state)
{
    runGapPass(state, bench::sized(1000, 100), true, false);
}

void BM_GuiGap100SlowCommits(benchmark::State &state)
{
    runGapPass(state, bench::sized(100, 20), false, true);
}

} // namespace

BENCHMARK(BM_GuiGap100)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(5, 1))->UseRealTime();
BENCHMARK(BM_GuiGap1000)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1))->UseRealTime();
BENCHMARK(BM_GuiGap1000FirstLate)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(2, 1))->UseRealTime();
BENCHMARK(BM_GuiGap100SlowCommits)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1))->UseRealTime();

// Resizing the main window: the real window with the real browser pane
// showing a page, on a private X desktop (Xvfb with icewm). Each iteration
// is 20 steps, each a new size followed by 100 ms of the event loop, so the
// pane's rendering of that size is inside the measured time.
#if HYT_BENCH_DESKTOP
#include "app/Application.h"
#include "mainwindow/MainWindow.h"
#include "platform/DesktopBrowserPane.h"
#include "support/FakeShell.h"
#include "support/FakeTray.h"
#include "support/PrivateDesktop.h"

#include <QApplication>

namespace {

constexpr int kResizeSteps = 20;
constexpr int kResizeSettleMs = 100;

QSize resizeStep(int step)
{
    return {700 + 25 * step, 500 + 12 * step};
}

// Runs the event loop until `done` holds or the time is up.
bool runLoopUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void runLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_GuiGapResize(benchmark::State &state)
{
    bench::BenchDatabase db;
    test::LoopbackHttpServer server;
    test::LoopbackHttpServer::Response banner;
    banner.body = "<html><body style='margin:0;background:#ece9d8'>"
                  + QByteArray("<a href='/x' style='display:inline-block;width:140px;height:18px'>淘宝特卖</a>").repeated(24)
                  + "</body></html>";
    banner.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    server.setResponse(QStringLiteral("/banner.html"), banner);

    NetworkFetcher fetcher;
    test::FakeShell shell;
    test::FakeTray tray;
    const std::unique_ptr<BrowserPane> pane = DesktopBrowserPane::make([](const QUrl &) {});
    Application::Platform platform;
    platform.fetcher = &fetcher;
    platform.shell = &shell;
    platform.tray = &tray;
    platform.browser = pane.get();
    platform.databasePath = db.path();
    platform.settings.bannerAddress = server.url(QStringLiteral("/banner.html"));
    platform.settings.promotionListAddress = server.url(QStringLiteral("/promotions.txt"));
    Application reader(platform);
    reader.start();
    MainWindow &window = reader.mainWindow();
    if (!runLoopUntil([&] { return window.isVisible() && server.requestCount(QStringLiteral("/banner.html")) > 0 && !pane->isBusy(); },
                  60000)) {
        state.SkipWithError("the banner did not load");
        return;
    }
    test::PrivateDesktop::settle();
    window.showNormal();
    test::PrivateDesktop::settle();
    runLoopFor(500);

    bench::GapProbe probe;
    double longestGap = 0;
    bool resized = true;
    for (auto _ : state) {
        probe.start();
        for (int step = 0; step < kResizeSteps; ++step) {
            window.resize(resizeStep(step));
            runLoopFor(kResizeSettleMs);
        }
        probe.stop();
        longestGap = std::max(longestGap, probe.longestMs());
        // The window manager may refuse a size; then nothing was measured.
        test::PrivateDesktop::settle();
        resized = resized && window.size() == resizeStep(kResizeSteps - 1);
    }
    if (!resized)
        state.SkipWithError("the window did not take its sizes");
    state.counters["gap_ms"] = longestGap;
    state.counters["held_ms"] = std::max(0.0, longestGap - bench::GapProbe::kIntervalMs);
    reader.Exit();
}

} // namespace

BENCHMARK(BM_GuiGapResize)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1))->UseRealTime();
#endif
