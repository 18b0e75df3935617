// How long the program's GUI thread keeps a user waiting, seen from outside
// its process on a private X desktop (Xvfb with icewm): the program's own
// binary runs there, is driven with xdotool as a user's input would drive it,
// and PingProbe asks its main window every 5 ms whether its GUI thread runs.
// So X round trips, first paints and fills all count, as they do for a user.
// `longest_ms` is the longest wait of a ping, `holds_over_16` how many times
// a wait went over 16 ms, both over the action and the second after it.
//
// The floor, BM_ProbeIdleWindow, is an idle Qt window (this binary, started
// with --idle-window) under the same probe in the same run.
//
// Cases, on a store of 1,000 sources and 1,000,000 items over four weeks:
// opening the sources window; a click on a source of 5,000 items that fills
// the main list; the history query of today's items (35,714), while its rows
// stream in; an OPML import of 10,000 outlines from the command line, which
// refills the open sources window; 20 steps resizing the main window.
#include "BenchSize.h"
#include "DesktopProgram.h"
#include "PingProbe.h"

#include "support/PrivateDesktop.h"
#include "support/RssBuilder.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

using namespace hyt;
using bench::DesktopProgram;

namespace {

const int kSources = bench::sized(1000, 100);
const int kStoredItems = bench::sized(1000000, 20000);
constexpr int kStoredDays = 28;
const int kFeedItems = bench::sized(5000, 500);
const int kOutlines = bench::sized(10000, 1000);
const int kAfterMs = bench::sized(1000, 300);
constexpr int kResizeSteps = 20;
constexpr int kResizeSettleMs = 100;
const QString kIdleTitle = QStringLiteral("hyt-idle-window");

QProcessEnvironment g_desktop;
// The program the cases share, in the order they run; the OPML case leaves
// its sources as they were.
std::unique_ptr<DesktopProgram> g_program;

void sleepMs(int ms)
{
    QThread::msleep(ms);
}

// The worst of a case's iterations, and the most CPU the program spent in one.
struct Worst {
    bench::PingProbe::Holds holds;
    double programCpuMs = 0;

    void keep(const bench::PingProbe::Holds &more, double cpuMs)
    {
        holds.longestMs = std::max(holds.longestMs, more.longestMs);
        holds.over16 = std::max(holds.over16, more.over16);
        programCpuMs = std::max(programCpuMs, cpuMs);
    }
    void report(benchmark::State &state) const
    {
        state.counters["longest_ms"] = holds.longestMs;
        state.counters["holds_over_16"] = holds.over16;
        // Shows that the action did its work.
        state.counters["program_cpu_ms"] = programCpuMs;
    }
};

QString feedPath(const DesktopProgram &program)
{
    return program.folder() + QStringLiteral("/big-feed.xml");
}

// New titles each time, so every showing stores its items as the first one did.
void writeFeed(const QString &path, int generation)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(test::rssDocumentOf(QStringLiteral("fill%1-").arg(generation), kFeedItems));
}

// The store every window case reads: the first source is a feed file of
// kFeedItems items, the others are never updated; the items fall on the four
// weeks up to today, as the reader stores their days.
void fillStore(DesktopProgram &program)
{
    bench::BenchDatabase &db = program.database();
    writeFeed(feedPath(program), 0);
    db.exec(QStringLiteral("begin"));
    db.exec(QStringLiteral("insert into rssid (bt, lj, gx) values ('大列表', '%1', 0)").arg(feedPath(program)));
    db.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                           "insert into rssid (bt, lj, gx) select '新闻源 ' || i, 'http://127.0.0.1:9/feed' || i || '.xml', 0 from n")
                .arg(kSources - 1));
    const QString first = QDate::currentDate().addDays(1 - kStoredDays).toString(Qt::ISODate);
    const QString day = QStringLiteral("date('%1', '+' || (i * %2 / %3) || ' days')").arg(first).arg(kStoredDays).arg(kStoredItems);
    db.exec(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
                           "insert into newrss (id, bt, lj, rq, zz, rqday) "
                           "select i % 100 + 2, '国务院常务会议部署推进经济稳定增长的若干措施 第' || i || '号', "
                           "'https://www.news.example/2026/12/politics/article-' || i || '.html', "
                           "%2 || ' 09:00', '本报记者', %2 from n")
                .arg(kStoredItems - 1)
                .arg(day));
    db.exec(QStringLiteral("commit"));
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// The program started on the store, at the first case that needs it.
DesktopProgram *program(benchmark::State &state)
{
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto made = std::make_unique<DesktopProgram>(g_desktop);
        fillStore(*made);
        if (made->start())
            g_program = std::move(made);
    }
    if (!g_program)
        state.SkipWithError("the program did not show its main window");
    return g_program.get();
}

// Turns to the window as a user's click on it would, before its keys are sent.
bool activate(DesktopProgram &program, std::uint32_t window)
{
    return program.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)}, 10000);
}

std::uint32_t openSources(DesktopProgram &program)
{
    if (!activate(program, program.mainWindow()))
        return 0;
    program.xdotool({QStringLiteral("key"), QStringLiteral("alt+r")});
    return program.waitForWindow(QStringLiteral("RSS源"), 30000);
}

void closeWindow(DesktopProgram &program, std::uint32_t window)
{
    activate(program, window);
    program.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    sleepMs(500);
}

// Runs `action` under the probe of `window`, and the probe on for kAfterMs
// after it; false when the action failed.
bool probed(Worst &worst, std::uint32_t window, const std::function<bool()> &action, DesktopProgram *reader = nullptr)
{
    bench::PingProbe probe(g_desktop.value(QStringLiteral("DISPLAY")));
    const double cpuBefore = reader ? reader->cpuMs() : 0;
    probe.start(window);
    const bool done = action();
    sleepMs(kAfterMs);
    worst.keep(probe.stop(), reader ? reader->cpuMs() - cpuBefore : 0);
    return done;
}

void BM_ProbeIdleWindow(benchmark::State &state)
{
    QProcess idle;
    idle.setProcessEnvironment(g_desktop);
    idle.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--idle-window")});
    bench::DesktopWindows windows(g_desktop.value(QStringLiteral("DISPLAY")));
    const std::uint32_t window = idle.waitForStarted(10000) ? windows.waitFor(idle.processId(), kIdleTitle, 30000) : 0;
    Worst worst;
    for (auto _ : state) {
        if (!window) {
            state.SkipWithError("the idle window did not show");
            break;
        }
        probed(worst, window, [] { sleepMs(2 * kAfterMs); return true; });
    }
    worst.report(state);
    idle.kill();
    idle.waitForFinished(5000);
}

void BM_ProbeSourcesWindow(benchmark::State &state)
{
    DesktopProgram *reader = program(state);
    if (!reader)
        return;
    Worst worst;
    for (auto _ : state) {
        activate(*reader, reader->mainWindow());
        std::uint32_t sources = 0;
        const bool done = probed(worst, reader->mainWindow(), [&] {
            reader->xdotool({QStringLiteral("key"), QStringLiteral("alt+r")});
            return (sources = reader->waitForWindow(QStringLiteral("RSS源"))) != 0;
        }, reader);
        if (!done) {
            state.SkipWithError("the sources window did not open");
            break;
        }
        state.PauseTiming();
        closeWindow(*reader, sources);
        state.ResumeTiming();
    }
    worst.report(state);
}

void BM_ProbeNewsList(benchmark::State &state)
{
    DesktopProgram *reader = program(state);
    if (!reader)
        return;
    const std::uint32_t sources = openSources(*reader);
    bench::BenchDatabase &db = reader->database();
    const QString stored = QStringLiteral("select count(*) from newrss where id = (select min(id) from rssid)");
    // Across repetitions too: each showing reads new titles.
    static int generation = 0;
    Worst worst;
    for (auto _ : state) {
        if (!sources) {
            state.SkipWithError("the sources window did not open");
            break;
        }
        writeFeed(feedPath(*reader), ++generation);
        const int before = db.scalar(stored).toInt();
        // The first row's name, under the list's header.
        const bool done = probed(worst, reader->mainWindow(), [&] {
            if (!reader->xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(sources),
                                  QStringLiteral("120"), QStringLiteral("98"), QStringLiteral("click"), QStringLiteral("1")}))
                return false;
            QElapsedTimer waited;
            waited.start();
            while (db.scalar(stored).toInt() - before != kFeedItems && waited.elapsed() < 30000)
                sleepMs(10);
            return db.scalar(stored).toInt() - before == kFeedItems;
        }, reader);
        if (!done) {
            state.SkipWithError("the source's items were not read");
            break;
        }
    }
    if (sources)
        closeWindow(*reader, sources);
    worst.report(state);
}

void BM_ProbeHistory(benchmark::State &state)
{
    DesktopProgram *reader = program(state);
    if (!reader)
        return;
    activate(*reader, reader->mainWindow());
    // 历史记录, the first button of the main window, whose controls keep their
    // proportions: at (244, 15) in its design size of 859 × 584.
    const QSize size = reader->windows().size(reader->mainWindow());
    const int x = 244 * size.width() / 859;
    const int y = 15 * size.height() / 584;
    reader->xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(reader->mainWindow()),
                     QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
    const std::uint32_t history = reader->waitForWindow(QStringLiteral("查询历史记录"));
    Worst worst;
    for (auto _ : state) {
        if (!history || !activate(*reader, history)) {
            state.SkipWithError("the history window did not open");
            break;
        }
        // Enter in the title box runs the query for today.
        const bool done = probed(worst, reader->mainWindow(),
                                 [&] { return reader->xdotool({QStringLiteral("key"), QStringLiteral("Return")}); }, reader);
        if (!done) {
            state.SkipWithError("the query was not asked");
            break;
        }
    }
    if (history)
        closeWindow(*reader, history);
    worst.report(state);
}

QString writeOpml(const QString &folder, int generation)
{
    const QString path = folder + QStringLiteral("/import%1.opml").arg(generation);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"1.0\"><head><title>订阅</title></head><body>\n");
        for (int i = 0; i < kOutlines; ++i)
            file.write(QStringLiteral("<outline type=\"rss\" text=\"导入的源 %1-%2\" xmlUrl=\"http://127.0.0.1:9/import%1/%2.xml\"/>\n")
                           .arg(generation)
                           .arg(i)
                           .toUtf8());
        file.write("</body></opml>\n");
    }
    return path;
}

void BM_ProbeOpmlRefill(benchmark::State &state)
{
    DesktopProgram *reader = program(state);
    if (!reader)
        return;
    const std::uint32_t sources = openSources(*reader);
    bench::BenchDatabase &db = reader->database();
    const int before = db.scalar(QStringLiteral("select count(*) from rssid")).toInt();
    const QString lastBefore = db.scalar(QStringLiteral("select max(id) from rssid")).toString();
    int generation = 0;
    Worst worst;
    for (auto _ : state) {
        if (!sources) {
            state.SkipWithError("the sources window did not open");
            break;
        }
        state.PauseTiming();
        const QString file = writeOpml(reader->folder(), ++generation);
        state.ResumeTiming();
        const bool done = probed(worst, reader->mainWindow(),
                                 [&] { return reader->runCommand({QStringLiteral("--import-opml"), file}); }, reader);
        const int added = db.scalar(QStringLiteral("select count(*) from rssid")).toInt() - before;
        state.PauseTiming();
        // Gone again beside the reader: the next import adds as many.
        db.exec(QStringLiteral("delete from rssid where id > %1").arg(lastBefore));
        state.ResumeTiming();
        if (!done || added != kOutlines) {
            state.SkipWithError("the import did not add its sources");
            break;
        }
    }
    if (sources)
        closeWindow(*reader, sources);
    worst.report(state);
}

void BM_ProbeResize(benchmark::State &state)
{
    DesktopProgram *reader = program(state);
    if (!reader)
        return;
    const QString window = QString::number(reader->mainWindow());
    // The main window opens maximized; a maximized window takes no size.
    reader->windows().unmaximize(reader->mainWindow());
    sleepMs(500);
    Worst worst;
    for (auto _ : state) {
        const bool done = probed(worst, reader->mainWindow(), [&] {
            bool sized = true;
            for (int step = 0; step < kResizeSteps; ++step) {
                sized = reader->xdotool({QStringLiteral("windowsize"), window, QString::number(700 + 25 * step),
                                         QString::number(500 + 12 * step)}) && sized;
                sleepMs(kResizeSettleMs);
            }
            // The window manager may refuse a size; then nothing was measured.
            return sized && reader->windows().size(reader->mainWindow()) == QSize(700 + 25 * (kResizeSteps - 1), 500 + 12 * (kResizeSteps - 1));
        }, reader);
        if (!done) {
            state.SkipWithError("the window did not take its sizes");
            break;
        }
    }
    worst.report(state);
}

// A shown Qt window that does nothing, until it is ended.
int idleWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(kIdleTitle);
    window.resize(700, 500);
    window.show();
    return app.exec();
}

} // namespace

BENCHMARK(BM_ProbeIdleWindow)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1))->UseRealTime();
BENCHMARK(BM_ProbeSourcesWindow)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1))->UseRealTime();
BENCHMARK(BM_ProbeNewsList)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1))->UseRealTime();
BENCHMARK(BM_ProbeHistory)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1))->UseRealTime();
BENCHMARK(BM_ProbeOpmlRefill)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1))->UseRealTime();
BENCHMARK(BM_ProbeResize)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1))->UseRealTime();

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--idle-window") == 0)
        return idleWindow(argc, argv);
    test::PrivateDesktop desktop;
    if (!desktop.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(desktop.error()));
        return 1;
    }
    g_desktop = desktop.environment();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Ended while its desktop is still there.
    g_program.reset();
    return 0;
}
