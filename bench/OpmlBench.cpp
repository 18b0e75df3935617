// Importing a subscription list of 10,000 to 100,000 feeds into a store
// without sources, as `--import-opml` does: read, test each address, add.
#include "BenchDatabase.h"
#include "BenchSize.h"

#include "feeds/OpmlTransfer.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace hyt;

namespace {

// Folders of 100 feeds each, as a desktop reader exports a large tree; 100,000
// feeds stay below the import's size limit.
QByteArray listOf(int feeds)
{
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\"><head><title>bench</title></head><body>\n";
    for (int i = 0; i < feeds; ++i) {
        if (i % 100 == 0)
            bytes += (i ? "</outline>\n" : "") + QByteArray("<outline text=\"文件夹") + QByteArray::number(i / 100) + "\">\n";
        const QByteArray n = QByteArray::number(i);
        bytes += "<outline text=\"新闻 " + n + "\" type=\"rss\" xmlUrl=\"https://n" + n + ".example/rss.xml\" htmlUrl=\"https://n" + n
                 + ".example/\"/>\n";
    }
    bytes += "</outline></body></opml>\n";
    return bytes;
}

void BM_ImportOpml(benchmark::State &state)
{
    const int feeds = int(state.range(0));
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("list.opml"));
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly) || file.write(listOf(feeds)) < 0) {
        state.SkipWithError("cannot write the list");
        return;
    }
    file.close();
    for (auto _ : state) {
        state.PauseTiming();
        bench::BenchDatabase db;
        state.ResumeTiming();
        const OpmlTransfer::Outcome outcome = OpmlTransfer::importFile(db.path(), list);
        if (!outcome.ok || outcome.added != feeds) {
            state.SkipWithError("not every feed was added");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * feeds);
}

} // namespace

BENCHMARK(BM_ImportOpml)->Arg(bench::sized(10000, 1000))->Arg(bench::sized(40000, 2000))->Arg(bench::sized(100000, 5000))->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
