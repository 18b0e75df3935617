// Bytes the server sends for one update pass over 100 feeds of 50 items that
// have not changed since the pass before, when the server offers no validators
// (every pass reads every feed in full) and when it sends an ETag and a
// Last-Modified (pass loads ask with If-None-Match / If-Modified-Since).
#include "BenchDatabase.h"
#include "BenchPass.h"
#include "BenchSize.h"

#include "feeds/UpdateCycle.h"
#include "support/LoopbackHttpServer.h"
#include "support/RssBuilder.h"

#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace hyt;

namespace {

constexpr int kSources = 100;
constexpr int kItemsPerSource = 50;

bool runPass(UpdateCycle &cycle)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&cycle, &UpdateCycle::passFinished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    cycle.onTimer3();
    if (!finished)
        loop.exec();
    return finished;
}

void BM_UnchangedPass(benchmark::State &state)
{
    const bool validators = state.range(0) != 0;
    test::LoopbackHttpServer server;
    bench::BenchDatabase db;
    for (int source = 0; source < kSources; ++source) {
        const QString path = QStringLiteral("/feed%1.xml").arg(source);
        test::LoopbackHttpServer::Response response;
        response.body = test::rssDocumentOf(QStringLiteral("源%1-").arg(source), kItemsPerSource);
        response.headers = {{"Content-Type", "application/rss+xml; charset=utf-8"}};
        if (validators) {
            response.etag = "\"" + QByteArray::number(source) + "-1\"";
            response.lastModified = "Tue, 22 Dec 2026 08:00:00 GMT";
        }
        server.setResponse(path, response);
        db.exec(QStringLiteral("insert into rssid (bt, lj, gx, bs) values ('源%1', '%2', -1, 0)").arg(source).arg(server.url(path)));
    }
    bench::BenchPass pass(db.path());
    UpdateCycle &cycle = pass.cycle;
    cycle.resetSharedState();

    // The first pass reads and stores everything; the measured ones find the feeds unchanged.
    const qint64 before = server.bytesSent();
    if (!runPass(cycle)) {
        state.SkipWithError("the first pass did not finish");
        return;
    }
    const qint64 firstPass = server.bytesSent() - before;
    qint64 measured = 0;
    int passes = 0;
    for (auto _ : state) {
        const qint64 start = server.bytesSent();
        if (!runPass(cycle)) {
            state.SkipWithError("a pass did not finish");
            return;
        }
        measured += server.bytesSent() - start;
        ++passes;
    }
    state.counters["first_pass_bytes"] = double(firstPass);
    state.counters["bytes_per_pass"] = passes > 0 ? double(measured) / passes : 0;
    state.counters["saved_percent"] = passes > 0 ? 100.0 * (1.0 - double(measured) / passes / double(firstPass)) : 0;
}

} // namespace

BENCHMARK(BM_UnchangedPass)->ArgName("validators")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(5, 1))->UseRealTime();
