// Syncing with a private Tiny Tiny RSS (SeededTtRss) seeded with 1,000 feeds
// of 100 entries: 100,000 headlines, in pages of 200.
//
// BM_SyncFloorPlainClient is the floor: a plain client (PlainApiClient)
// logging in and walking every page of getHeadlines, with the reader's
// requests and the same JSON work; the time is the server's to hand them over.
// BM_SyncServiceWalk walks the same pages through the reader's TtRssService.
// BM_FirstSync is the reader's first sync of an empty rss.mdb on disk: an
// update pass with the account set (SyncingReader), which adds the 1,000
// sources and stores every headline. Its `gap_ms` is the longest the GUI
// thread's event loop was held meanwhile, seen by GapProbe, against the idle
// window's (BM_GapIdleWindow); its `popup_gap_ms` the longest while the popup
// then opens on what the sync listed, fills and closes, as the user opens it.
// BM_OrdinaryPass is the next passes of that
// reader, each with 1,000 headlines new on the server; its floor `floor_ms`
// is the plain client, logged in, walking those same headlines in the same run.
#include "BenchDatabase.h"
#include "BenchSize.h"
#include "GapProbe.h"
#include "PlainApiClient.h"
#include "SeededTtRss.h"
#include "SyncingReader.h"

#include "platform/NetworkFetcher.h"
#include "sync/AccountSync.h"
#include "sync/SyncService.h"
#include "sync/TtRssService.h"
#include "views/LatestNewsPopup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTreeWidget>
#include <QSet>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace hyt;
using bench::SeededTtRss;

namespace {

constexpr int kPage = AccountSync::kPageSize;
constexpr int kPassLimitMs = 30 * 60 * 1000;
const int kNewHeadlines = bench::sized(1000, 100);
constexpr int kNewHeadlinesFeeds = 10;

SeededTtRss &seeded()
{
    return SeededTtRss::get();
}

// The server started, and one login and page asked of it, so that no case
// pays for its first answers (PHP's cold caches).
bool serverReady(benchmark::State &state)
{
    if (!seeded().server) {
        state.SkipWithError(seeded().error.toUtf8().constData());
        return false;
    }
    static const bool warm = [] {
        bench::PlainApiClient client(seeded().account());
        return client.logIn(SeededTtRss::password()) && client.headlines(0, 0, kPage);
    }();
    if (!warm)
        state.SkipWithError("the server does not answer");
    return warm;
}

struct Walked {
    QSet<qint64> ids;
    int seen = 0;
    int pages = 0;
    bool failed = false;
};

// Every page of the headlines above `sinceId`, as the reader walks them.
Walked walkPlain(bench::PlainApiClient &client, qint64 sinceId)
{
    Walked walked;
    for (qsizetype got = kPage; got == kPage; ++walked.pages) {
        const std::optional<QList<Headline>> page = client.headlines(sinceId, walked.seen, kPage);
        if (!page) {
            walked.failed = true;
            break;
        }
        for (const Headline &headline : *page)
            walked.ids.insert(headline.id);
        got = page->size();
        walked.seen += int(got);
    }
    return walked;
}

// Checks the walk and reports it.
void report(benchmark::State &state, const Walked &walked, qint64 ns)
{
    if (walked.failed)
        state.SkipWithError("a page of headlines failed");
    else if (walked.seen != seeded().headlines || walked.ids.size() != walked.seen)
        state.SkipWithError(QStringLiteral("%1 headlines handed over (%2 distinct) of %3")
                                .arg(walked.seen)
                                .arg(walked.ids.size())
                                .arg(seeded().headlines)
                                .toUtf8()
                                .constData());
    state.counters["headlines"] = walked.seen;
    state.counters["pages"] = walked.pages;
    state.counters["headlines_per_s"] = ns > 0 ? double(walked.seen) * 1e9 / double(ns) : 0;
}

void BM_SyncFloorPlainClient(benchmark::State &state)
{
    if (!serverReady(state))
        return;
    Walked walked;
    qint64 ns = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        bench::PlainApiClient client(seeded().account());
        if (!client.logIn(SeededTtRss::password())) {
            state.SkipWithError("the plain client could not log in");
            return;
        }
        walked = walkPlain(client, 0);
        ns = clock.nsecsElapsed();
    }
    report(state, walked, ns);
}

void BM_SyncServiceWalk(benchmark::State &state)
{
    if (!serverReady(state))
        return;
    Walked walked;
    qint64 ns = 0;
    for (auto _ : state) {
        walked = {};
        QElapsedTimer clock;
        clock.start();
        NetworkFetcher fetcher;
        TtRssService service(fetcher);
        std::optional<SyncFailure> login;
        service.logIn(seeded().account(), SeededTtRss::password(), [&](const SyncFailure &why) { login = why; });
        if (!bench::waitFor([&] { return login.has_value(); }) || login->failed()) {
            state.SkipWithError("the service could not log in");
            return;
        }
        for (bool more = true; more; ++walked.pages) {
            std::optional<SyncFailure> why;
            service.headlinesSince(0, walked.seen, kPage, [&](const QList<Headline> &page, bool hasMore, const SyncFailure &failure) {
                for (const Headline &headline : page)
                    walked.ids.insert(headline.id);
                walked.seen += int(page.size());
                more = hasMore;
                why = failure;
            });
            if (!bench::waitFor([&] { return why.has_value(); }) || why->failed()) {
                walked.failed = true;
                break;
            }
        }
        ns = clock.nsecsElapsed();
    }
    report(state, walked, ns);
}

// The reader of the last first sync, kept for the ordinary passes after it.
struct Synced {
    std::unique_ptr<bench::BenchDatabase> db;
    std::unique_ptr<bench::SyncingReader> reader;
};

// Gone before the application, as the server is.
Synced &lastSynced()
{
    static Synced synced = [] {
        qAddPostRoutine([] {
            lastSynced().reader.reset();
            lastSynced().db.reset();
        });
        return Synced{};
    }();
    return synced;
}

int storedItems(bench::BenchDatabase &db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM newrss")).toInt();
}

void runLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The popup opened on what the pass listed, every row in, and closed, under
// the probe; false when its rows did not come.
bool openPopup(bench::SyncingReader &reader, bench::GapProbe &probe)
{
    LatestNewsPopup::Services services;
    services.newItems = &reader.program().newItems;
    services.cycle = &reader.program().cycle;
    const int rows = reader.program().newItems.count();
    probe.start();
    bool filled = false;
    {
        LatestNewsPopup popup(services);
        popup.show();
        filled = bench::waitFor([&] { return popup.ListView1()->topLevelItemCount() == rows; }, 60000);
        runLoopFor(100);
        popup.close();
        runLoopFor(300);
    }
    runLoopFor(100);
    probe.stop();
    return filled;
}

void BM_FirstSync(benchmark::State &state)
{
    if (!serverReady(state))
        return;
    bench::GapProbe probe;
    double longestGap = 0;
    double popupGap = 0;
    int stored = 0;
    qint64 ns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Synced &synced = lastSynced();
        synced.reader.reset();
        synced.db = std::make_unique<bench::BenchDatabase>();
        synced.reader = std::make_unique<bench::SyncingReader>(synced.db->path(), seeded().account(), SeededTtRss::password());
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        probe.start();
        const bool synced_ = synced.reader->pass(kPassLimitMs);
        probe.stop();
        ns += clock.nsecsElapsed();
        longestGap = std::max(longestGap, probe.longestMs());
        stored = storedItems(*synced.db);
        if (!synced_ || stored != seeded().headlines) {
            state.SkipWithError(QStringLiteral("the first sync stored %1 of %2 headlines (%3)")
                                    .arg(stored)
                                    .arg(seeded().headlines)
                                    .arg(synced.reader->sync().lastFailure().detail)
                                    .toUtf8()
                                    .constData());
            return;
        }
        state.PauseTiming();
        if (!openPopup(*synced.reader, probe)) {
            state.SkipWithError("the popup did not list the new items");
            return;
        }
        popupGap = std::max(popupGap, probe.longestMs());
        state.ResumeTiming();
    }
    state.counters["headlines"] = stored;
    state.counters["popup_gap_ms"] = popupGap;
    state.counters["headlines_per_s"] = ns > 0 ? double(stored) * double(state.iterations()) * 1e9 / double(ns) : 0;
    state.counters["gap_ms"] = longestGap;
    state.counters["held_ms"] = std::max(0.0, longestGap - bench::GapProbe::kIntervalMs);
}

// `count` headlines new on the server, dealt out over a few of its feeds.
bool addNewHeadlines(int count, int round)
{
    test::TtRssServer &server = *seeded().server;
    const QStringList feeds = server.sql(QStringLiteral("SELECT id FROM ttrss_feeds WHERE owner_uid = 1 ORDER BY id LIMIT %1")
                                             .arg(kNewHeadlinesFeeds))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (feeds.isEmpty())
        return false;
    for (qsizetype f = 0; f < feeds.size(); ++f) {
        QStringList titles;
        for (int i = int(f); i < count; i += int(feeds.size()))
            titles << QStringLiteral("第%1轮第%2条：新华社快讯 今日要闻").arg(round).arg(i);
        if (server.insertEntries(feeds[f].toLongLong(), titles).size() != titles.size())
            return false;
    }
    return true;
}

void BM_OrdinaryPass(benchmark::State &state)
{
    static int round = 0;
    Synced &synced = lastSynced();
    if (!serverReady(state))
        return;
    if (!synced.reader) {
        state.SkipWithError("no first sync ran before");
        return;
    }
    bench::PlainApiClient floorClient(seeded().account());
    if (!floorClient.logIn(SeededTtRss::password())) {
        state.SkipWithError("the plain client could not log in");
        return;
    }
    double floorMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 since = seeded().highestHeadlineId();
        const int before = storedItems(*synced.db);
        if (!addNewHeadlines(kNewHeadlines, ++round)) {
            state.SkipWithError("the new headlines could not be added");
            return;
        }
        QElapsedTimer clock;
        clock.start();
        const Walked floor = walkPlain(floorClient, since);
        floorMs += double(clock.nsecsElapsed()) / 1e6;
        if (floor.failed || floor.seen != kNewHeadlines) {
            state.SkipWithError(QStringLiteral("the plain client got %1 of %2 new headlines").arg(floor.seen).arg(kNewHeadlines).toUtf8().constData());
            return;
        }
        state.ResumeTiming();
        const bool passed = synced.reader->pass(kPassLimitMs);
        state.PauseTiming();
        const int stored = storedItems(*synced.db) - before;
        if (!passed || stored != kNewHeadlines) {
            state.SkipWithError(QStringLiteral("the pass stored %1 of %2 new headlines").arg(stored).arg(kNewHeadlines).toUtf8().constData());
            return;
        }
        state.ResumeTiming();
    }
    state.counters["floor_ms"] = floorMs / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["headlines"] = kNewHeadlines;
}

} // namespace

BENCHMARK(BM_SyncFloorPlainClient)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SyncServiceWalk)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// After the floor, which it is held against; the ordinary passes follow the last one.
BENCHMARK(BM_FirstSync)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_OrdinaryPass)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1))->UseRealTime();
