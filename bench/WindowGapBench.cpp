// The longest time the GUI thread's event loop is held while a window fills
// a big list, seen as in GuiGapBench: `gap_ms` is the longest interval
// between two ticks of a precise 5 ms timer, `held_ms` the same less 5 ms.
// The benchmark's time is the operation's wall time, from the click (or the
// opening) until the list holds every row and has been painted.
//
// Cases: the history query over 1,000,000 stored items, with 35,714 matches
// for the day and with none; opening the sources window with 1,000 sources;
// showing a source of 5,000 items in the main window. Their floor is
// BM_GapIdleWindow (IdleWindowGapBench.cpp).
#include "BenchDatabase.h"
#include "BenchSize.h"
#include "GapProbe.h"

#include "feeds/FeedReader.h"
#include "feeds/ReaderState.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/OtherWindows.h"
#include "platform/NetworkFetcher.h"
#include "sources/SourceDisplay.h"
#include "sources/SourcesWindow.h"
#include "support/FakeAutostart.h"
#include "support/FakeBrowserPane.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakeShell.h"
#include "support/FakeTray.h"
#include "support/LoopbackHttpServer.h"
#include "support/RssBuilder.h"
#include "views/HistoryWindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

using namespace hyt;

namespace {

const int kStoredItems = bench::sized(1000000, 20000);
constexpr int kStoredDays = 28;
const int kSources = bench::sized(1000, 100);
const int kFeedItems = bench::sized(5000, 500);
constexpr int kLimitMs = 120000;
constexpr int kSettleMs = 50;

// Tells when its list's viewport has been painted since the last reset.
class PaintSeen : public QObject {
public:
    explicit PaintSeen(QTreeWidget *list) { list->viewport()->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Turns the event loop for a while.
void settle()
{
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < kSettleMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Runs `begin` from the event loop and turns the loop until `done` holds, and
// a moment longer; returns the longest gap, or a negative value when `done`
// never came.
double gapOf(benchmark::State &state, const std::function<void()> &begin, const std::function<bool()> &done)
{
    bench::GapProbe probe;
    QElapsedTimer limit;
    limit.start();
    probe.start();
    QTimer::singleShot(0, begin);
    while (!done() && limit.elapsed() < kLimitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // What the last rows leave behind (a repaint, rows still to free) is held
    // time too, but not the operation's.
    state.PauseTiming();
    settle();
    probe.stop();
    state.ResumeTiming();
    return done() ? probe.longestMs() : -1;
}

void report(benchmark::State &state, double longestGap)
{
    state.counters["gap_ms"] = longestGap;
    state.counters["held_ms"] = std::max(0.0, longestGap - bench::GapProbe::kIntervalMs);
}

// Items over four weeks of December 2026 in the order they came, half with
// RFC 822 dates and half with "yyyy-mm-dd hh:mm" ones, each with its day
// stored as the reader stores it.
void fillDatedItems(bench::BenchDatabase &db)
{
    db.exec(QStringLiteral("begin"));
    const QString last = QString::number(kStoredItems - 1);
    const QString days = QStringLiteral("i * %1 / %2").arg(kStoredDays).arg(kStoredItems);
    db.exec(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < ") + last
            + QStringLiteral(") insert into newrss (id, bt, lj, rq, zz, rqday) "
                             "select i % 100 + 1, '国务院常务会议部署推进经济稳定增长的若干措施 第' || i || '号', "
                             "'https://www.news.example/2026/12/politics/article-' || i || '.html', "
                             "case when i % 2 = 0 then printf('%d Dec 2026 08:%02d:00 +0800', ")
            + days + QStringLiteral(" + 1, i % 60) else printf('2026-12-%02d 09:%02d', ") + days
            + QStringLiteral(" + 1, i % 60) end, '本报记者', printf('2026-12-%02d', ") + days
            + QStringLiteral(" + 1) from n"));
    db.exec(QStringLiteral("commit"));
}

void runHistoryQuery(benchmark::State &state, const QDate &day)
{
    bench::BenchDatabase db;
    fillDatedItems(db);
    const int expected = db.scalar(QStringLiteral("select count(*) from newrss where rqday = '%1'")
                                       .arg(day.toString(Qt::ISODate)))
                             .toInt();
    HistoryWindow window(HistoryWindow::Services{db.path(), nullptr});
    window.show();
    // Shown and painted before the first query: the query is measured, not the window's opening.
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
    window.findChild<QDateEdit *>(QStringLiteral("DTPicker1"))->setDate(day);
    auto *ok = window.findChild<QPushButton *>(QStringLiteral("OKButton"));
    auto *count = window.findChild<QLabel *>(QStringLiteral("Label5"));
    auto *list = window.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    PaintSeen paint(list);
    const QString done = QStringLiteral("共%1条记录").arg(expected);
    double longestGap = 0;
    for (auto _ : state) {
        count->clear();
        paint.painted = false;
        const double gap = gapOf(state, [ok] { ok->click(); }, [&] {
            // An empty list stays empty: nothing to paint.
            return count->text() == done && list->topLevelItemCount() == expected && (paint.painted || !expected);
        });
        if (gap < 0) {
            state.SkipWithError("the query did not end");
            break;
        }
        longestGap = std::max(longestGap, gap);
    }
    report(state, longestGap);
    state.counters["rows"] = expected;
}

void BM_GapHistoryQuery(benchmark::State &state)
{
    runHistoryQuery(state, QDate(2026, 12, 22));
}

void BM_GapHistoryQueryNoMatch(benchmark::State &state)
{
    runHistoryQuery(state, QDate(2025, 6, 1));
}

class NoDisplay : public SourceDisplay {
public:
    void showSource(const QString &, const QString &, const QString &) override {}
};

void BM_GapSourcesWindow(benchmark::State &state)
{
    bench::BenchDatabase db;
    db.exec(QStringLiteral("begin"));
    for (int i = 0; i < kSources; ++i)
        db.exec(QStringLiteral("insert into rssid (bt, lj, gx) values ('新闻源 %1', 'http://127.0.0.1:9/feed%1.xml', %2)")
                    .arg(i)
                    .arg(i % 3 == 0 ? 0 : -1));
    db.exec(QStringLiteral("commit"));
    NetworkFetcher fetcher;
    FeedReader reader(fetcher);
    test::FakeAutostart autostart;
    test::FakeMessageBoxes boxes;
    NoDisplay display;
    SourcesWindow::Services services;
    services.databasePath = db.path();
    services.executablePath = QStringLiteral("/opt/hongyuetai/hongyuetai");
    services.reader = &reader;
    services.autostart = &autostart;
    services.boxes = &boxes;
    services.display = &display;

    double longestGap = 0;
    for (auto _ : state) {
        std::unique_ptr<SourcesWindow> window;
        std::unique_ptr<PaintSeen> paint;
        QTreeWidget *list = nullptr;
        const double gap = gapOf(state,
            [&] {
                window = std::make_unique<SourcesWindow>(services);
                window->show();
                list = window->findChild<QTreeWidget *>(QStringLiteral("ListRss"));
                paint = std::make_unique<PaintSeen>(list);
            },
            [&] { return list && list->topLevelItemCount() == kSources && paint->painted; });
        if (gap < 0) {
            state.SkipWithError("the window did not fill");
            break;
        }
        longestGap = std::max(longestGap, gap);
        // The window is closed before the next opening, not during it.
        state.PauseTiming();
        paint.reset();
        window.reset();
        settle();
        state.ResumeTiming();
    }
    report(state, longestGap);
}

class NoWindows : public OtherWindows {
public:
    void showHistory() override {}
    void showSources() override {}
    void showAbout() override {}
    void showPopup() override {}
    void closeAll() override {}
};

void BM_GapNewsListFill(benchmark::State &state)
{
    bench::BenchDatabase db;
    test::LoopbackHttpServer server;
    NetworkFetcher fetcher;
    FeedReader reader(fetcher);
    ReaderState readerState(reader, db.path());
    test::FakeShell shell;
    test::FakeTray tray;
    test::FakeBrowserPane browser;
    NoWindows others;
    MainWindow::Services services;
    services.state = &readerState;
    services.settings.bannerAddress = server.url(QStringLiteral("/banner.html"));
    services.shell = &shell;
    services.tray = &tray;
    services.browser = &browser;
    services.others = &others;
    MainWindow window(services);
    window.Load();
    QTreeWidget *list = window.lvItem();
    PaintSeen paint(list);

    int generation = 0;
    double longestGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // New titles each time, so every showing stores its items as the first one did.
        test::LoopbackHttpServer::Response response;
        response.body = test::rssDocumentOf(QStringLiteral("fill%1-").arg(++generation), kFeedItems);
        server.setResponse(QStringLiteral("/feed.xml"), response);
        list->clear();
        QCoreApplication::processEvents();
        paint.painted = false;
        state.ResumeTiming();
        const double gap = gapOf(state,
            [&] { window.RssXmlPrase(server.url(QStringLiteral("/feed.xml")), QStringLiteral("1")); },
            [&] { return list->topLevelItemCount() == kFeedItems && paint.painted; });
        if (gap < 0) {
            state.SkipWithError("the list did not fill");
            break;
        }
        longestGap = std::max(longestGap, gap);
    }
    report(state, longestGap);
}

} // namespace

BENCHMARK(BM_GapHistoryQuery)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1))->UseRealTime();
BENCHMARK(BM_GapHistoryQueryNoMatch)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1))->UseRealTime();
BENCHMARK(BM_GapSourcesWindow)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(5, 1))->UseRealTime();
BENCHMARK(BM_GapNewsListFill)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(5, 1))->UseRealTime();
