// Storing 5,000 new items of one document into a store that already holds
// 0 or 1,000,000 items (title finds and inserts in one transaction).
#include "BenchDatabase.h"

#include "feeds/FeedIngestion.h"
#include "feeds/FeedReader.h"
#include "feeds/NewItems.h"
#include "platform/NetworkFetcher.h"
#include "store/DatabaseView.h"


#include <benchmark/benchmark.h>

using namespace hyt;

namespace {

constexpr int kNewItems = 5000;

RssDocument documentOf(int generation)
{
    RssDocument document;
    for (int i = 0; i < kNewItems; ++i) {
        const QString n = QStringLiteral("%1-%2").arg(generation).arg(i);
        document.items.append({QStringLiteral("央行宣布下调存款准备金率 释放长期资金 ") + n,
                               QStringLiteral("https://finance.news.example/2026/12/22/") + n + QStringLiteral(".shtml"),
                               QStringLiteral("Tue, 22 Dec 2026 09:30:00 +0800"), QStringLiteral("财经频道")});
    }
    return document;
}

void BM_IngestNewItems(benchmark::State &state)
{
    bench::BenchDatabase db;
    db.fillItems(int(state.range(0)));
    DatabaseView items;
    items.setDatabaseName(db.path());
    items.setRecordSource(QStringLiteral("newrss"));
    items.refresh();
    NewItems newItems;
    NetworkFetcher fetcher;
    FeedReader reader(fetcher);
    FeedIngestion ingestion(reader, items, newItems);

    int generation = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const RssDocument document = documentOf(++generation);
        newItems.reset();
        state.ResumeTiming();
        const int found = ingestion.collectDocument(document, QStringLiteral("1"), QStringLiteral("财经"));
        benchmark::DoNotOptimize(found);
        if (found != kNewItems) {
            state.SkipWithError("not every item was new");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kNewItems);
}

} // namespace

BENCHMARK(BM_IngestNewItems)->Arg(0)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
