// Storing new items into a store that already holds 0 or 1,000,000 items
// (title finds and inserts): 5,000 items of one document in one transaction,
// and 100 documents of 50 items with one transaction each, as passes store.
#include "BenchDatabase.h"

#include "feeds/DocumentStore.h"
#include "store/DatabaseView.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace hyt;

namespace {

// Generation and index make each title and link unique: item 7 of generation 3 carries "3-7". The
// title's wording also differs from that of fillItems, so the prefilled rows never match.
RssDocument documentOf(int generation, int items)
{
    RssDocument document;
    for (int i = 0; i < items; ++i) {
        const QString n = QStringLiteral("%1-%2").arg(generation).arg(i);
        document.items.append({QStringLiteral("央行宣布下调存款准备金率 释放长期资金 ") + n,
                               QStringLiteral("https://finance.news.example/2026/12/22/") + n + QStringLiteral(".shtml"),
                               QStringLiteral("Tue, 22 Dec 2026 09:30:00 +0800"), QStringLiteral("财经频道")});
    }
    return document;
}

// Prefills newrss with the benchmark's argument, then times only collectDocument; building the
// batch happens while the timing is paused. Nothing is deleted between iterations, so the store
// grows by 5,000 items each time: the case that starts at 0 holds 45,000 when its tenth iteration
// begins.
void ingest(benchmark::State &state, int documents, int itemsPerDocument)
{
    bench::BenchDatabase db;
    db.fillItems(int(state.range(0)));
    DatabaseView items;
    items.setDatabaseName(db.path());
    items.setRecordSource(QStringLiteral("newrss"));
    items.refresh();
    DocumentStore store(items);

    // Lives outside the loop so that numbering continues across iterations; restarting it would
    // repeat titles already stored.
    int generation = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<RssDocument> batch;
        for (int d = 0; d < documents; ++d)
            batch.push_back(documentOf(++generation, itemsPerDocument));
        state.ResumeTiming();
        qsizetype found = 0;
        for (const RssDocument &document : batch)
            found += store.collectDocument(document, QStringLiteral("1"), QStringLiteral("财经")).size();
        benchmark::DoNotOptimize(found);
        // Fewer items found than were built means some were taken for known ones, and the time
        // would not be that of storing new items.
        if (found != qsizetype(documents) * itemsPerDocument) {
            state.SkipWithError("not every item was new");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * documents * itemsPerDocument);
}

void BM_IngestNewItems(benchmark::State &state)
{
    ingest(state, 1, 5000);
}

void BM_IngestDocuments(benchmark::State &state)
{
    ingest(state, 100, 50);
}

} // namespace

BENCHMARK(BM_IngestNewItems)->Arg(0)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_IngestDocuments)->Arg(0)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
