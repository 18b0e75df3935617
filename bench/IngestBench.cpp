// Storing new items into a store that already holds 0 or 1,000,000 items
// (title finds and inserts): 5,000 items of one document in one transaction,
// and 100 documents of 50 items in slices, as passes store them.
//
// Counters, per iteration: `written_bytes`, what the store sent towards the
// disk (WrittenBytes.h), and its floor `floor_bytes`, what SQLite itself
// writes for the same rows in one transaction from a plain client
// (PlainSqliteClient) into a copy of the same file, measured in the same run;
// `floor_ms`, that client's time.
#include "BenchDatabase.h"
#include "BenchSize.h"
#include "PlainSqliteClient.h"
#include "WrittenBytes.h"

#include "feeds/CollectingPass.h"
#include "feeds/DocumentStore.h"
#include "store/DatabaseView.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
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

void ingest(benchmark::State &state, int documents, int itemsPerDocument)
{
    const QString sourceId = QStringLiteral("1");
    bench::BenchDatabase db;
    db.fillItems(int(state.range(0)));
    bench::PlainSqliteClient floor(db.copy(QStringLiteral("floor.mdb")));
    DatabaseView items;
    items.setDatabaseName(db.path());
    items.setRecordSource(QStringLiteral("newrss"));
    items.refresh();
    DocumentStore store(items);

    int generation = 0;
    qint64 written = 0;
    qint64 floorWritten = 0;
    qint64 floorNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<RssDocument> batch;
        for (int d = 0; d < documents; ++d)
            batch.push_back(documentOf(++generation, itemsPerDocument));
        const qint64 before = bench::writtenBytes();
        state.ResumeTiming();
        qsizetype found = 0;
        std::vector<DocumentStore::SliceDocument> ready;
        for (const RssDocument &document : batch)
            ready.push_back({&document, sourceId, QStringLiteral("财经")});
        while (!ready.empty()) {
            const std::vector<DocumentStore::SliceDocument> slice(
                ready.begin(), ready.begin() + qsizetype(std::min(ready.size(), CollectingPass::kSliceDocuments)));
            const DocumentStore::Slice stored = store.collectSlice(slice, CollectingPass::kSliceTime);
            for (const auto &rows : stored.rows)
                found += rows.size();
            ready.erase(ready.begin(), ready.begin() + stored.rows.size());
            if (stored.rows.isEmpty())
                break;
        }
        // As a pass ends: the file then holds what the floor's file holds.
        items.checkpointLog();
        benchmark::DoNotOptimize(found);
        state.PauseTiming();
        written += bench::writtenBytes() - before;
        if (found != qsizetype(documents) * itemsPerDocument) {
            state.SkipWithError("not every item was new");
            break;
        }
        const qint64 floorBefore = bench::writtenBytes();
        QElapsedTimer clock;
        clock.start();
        if (!floor.insert(batch, sourceId)) {
            state.SkipWithError("the plain client could not insert");
            break;
        }
        floorNs += clock.nsecsElapsed();
        floorWritten += bench::writtenBytes() - floorBefore;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * documents * itemsPerDocument);
    state.counters["written_bytes"] = benchmark::Counter(double(written), benchmark::Counter::kAvgIterations);
    state.counters["floor_bytes"] = benchmark::Counter(double(floorWritten), benchmark::Counter::kAvgIterations);
    state.counters["floor_ms"] = benchmark::Counter(double(floorNs) / 1e6, benchmark::Counter::kAvgIterations);
}

void BM_IngestNewItems(benchmark::State &state)
{
    ingest(state, 1, bench::sized(5000, 500));
}

void BM_IngestDocuments(benchmark::State &state)
{
    ingest(state, bench::sized(100, 10), 50);
}

const int kStored = bench::sized(1000000, 10000);
const int kIterations = bench::sized(10, 1);

} // namespace

BENCHMARK(BM_IngestNewItems)->Arg(0)->Arg(kStored)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
BENCHMARK(BM_IngestDocuments)->Arg(0)->Arg(kStored)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
