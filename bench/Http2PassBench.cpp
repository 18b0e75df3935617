// One update pass over 1,000 sources of 50 items each, on ten hosts, every
// answer 200 ms late: over HTTP/2 and TLS (one port of 127.0.0.1 a host), and
// for comparison over HTTP/1.1 (the loopback hosts 127.0.0.1 to 127.0.0.10).
// What the pass costs in CPU is in its counters, as in UpdatePassBench. The
// floor over HTTP/2 is h2load fetching the same documents from the same
// server, one connection a host with every stream at once (when h2load is
// installed: nghttp2-client).
#include "BenchDatabase.h"
#include "BenchPass.h"
#include "BenchSize.h"
#include "LoopbackSources.h"
#include "ThreadCpu.h"

#include "feeds/NewItems.h"
#include "feeds/UpdateCycle.h"
#include "support/Http2FeedServer.h"
#include "support/RssBuilder.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace hyt;

namespace {

const int kHosts = bench::sized(10, 2);
const int kSourcesPerHost = bench::sized(100, 5);
constexpr int kItemsPerSource = 50;
constexpr int kAnswerDelayMs = 200;

void runPasses(benchmark::State &state, bench::BenchDatabase &db, bench::BenchPass &pass)
{
    bench::PassCpu cpu;
    for (auto _ : state) {
        state.PauseTiming();
        // The same documents every pass: their items are new again.
        db.exec(QStringLiteral("delete from newrss"));
        pass.cycle.resetSharedState();
        QEventLoop loop;
        QObject::connect(&pass.cycle, &UpdateCycle::passFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        state.ResumeTiming();
        cpu.start();
        pass.cycle.onTimer3();
        loop.exec();
        // The pass's checkpoint comes after its end; its CPU is the worker's all the same.
        state.PauseTiming();
        pass.settle();
        cpu.stop();
        // NewItems holds at most kMaxCount of them.
        const int stored = db.scalar(QStringLiteral("select count(*) from newrss")).toInt();
        if (stored != kHosts * kSourcesPerHost * kItemsPerSource
            || pass.newItems.count() != std::min<int>(stored, NewItems::kMaxCount)) {
            state.SkipWithError(QStringLiteral("the pass stored %1 items").arg(stored).toUtf8().constData());
            break;
        }
        state.counters["items"] = stored;
        state.ResumeTiming();
    }
    cpu.report(state);
}

void BM_PassOverHttp2(benchmark::State &state)
{
    test::Http2FeedServer server(kHosts, kAnswerDelayMs, kItemsPerSource);
    if (!server.started()) {
        state.SkipWithError(server.error().toUtf8().constData());
        return;
    }
    bench::BenchDatabase db;
    for (int host = 0; host < kHosts; ++host) {
        for (int source = 0; source < kSourcesPerHost; ++source) {
            db.exec(QStringLiteral("insert into rssid (bt, lj, gx, bs) values ('源%1-%2', '%3', -1, 0)")
                        .arg(host)
                        .arg(source)
                        .arg(server.url(host, QStringLiteral("/feed%1.xml").arg(source))));
        }
    }
    bench::BenchPass pass(db.path());
    pass.fetcher.setTlsConfiguration(server.tlsConfiguration());
    runPasses(state, db, pass);
}

// The longest of the hosts' own "finished in" times, in ms, or -1 and why not.
double h2loadRound(const QString &program, const QStringList &uriFiles, QString *error)
{
    std::vector<std::unique_ptr<QProcess>> clients;
    for (const QString &uris : uriFiles) {
        auto client = std::make_unique<QProcess>();
        client->start(program, {QStringLiteral("-n%1").arg(kSourcesPerHost), QStringLiteral("-c1"),
                                QStringLiteral("-m%1").arg(kSourcesPerHost), QStringLiteral("-i"), uris});
        clients.push_back(std::move(client));
    }
    static const QRegularExpression finished(QStringLiteral(R"(finished in ([\d.]+)(ms|s))"));
    static const QRegularExpression succeeded(QStringLiteral(R"((\d+) succeeded)"));
    double longest = 0;
    for (const auto &client : clients) {
        client->waitForFinished(60000);
        const QString out = QString::fromLocal8Bit(client->readAllStandardOutput());
        const auto time = finished.match(out);
        if (client->exitCode() != 0 || !time.hasMatch() || succeeded.match(out).captured(1).toInt() != kSourcesPerHost) {
            *error = QStringLiteral("h2load: ") + out.right(300);
            return -1;
        }
        const double ms = time.captured(1).toDouble() * (time.captured(2) == u"s" ? 1000 : 1);
        longest = std::max(longest, ms);
    }
    return longest;
}

void BM_PassFloorH2load(benchmark::State &state)
{
    test::Http2FeedServer server(kHosts, kAnswerDelayMs, kItemsPerSource);
    QTemporaryDir dir;
    if (!server.started() || !dir.isValid()) {
        state.SkipWithError(server.error().toUtf8().constData());
        return;
    }
    QStringList uriFiles;
    for (int host = 0; host < kHosts; ++host) {
        QFile file(dir.filePath(QStringLiteral("host%1.txt").arg(host)));
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no file for h2load's addresses");
            return;
        }
        for (int source = 0; source < kSourcesPerHost; ++source)
            file.write((server.url(host, QStringLiteral("/feed%1.xml").arg(source)) + u'\n').toUtf8());
        uriFiles.append(file.fileName());
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("h2load"));
    for (auto _ : state) {
        QString error;
        const double ms = h2loadRound(program, uriFiles, &error);
        if (ms < 0) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}

void BM_PassOverHttp11(benchmark::State &state)
{
    bench::BenchDatabase db;
    const bench::LoopbackSources servers(db, kHosts, kSourcesPerHost, kAnswerDelayMs, [](int host, const QString &path) {
        // Host and path go into the text, as in "h1/feed0.xml-", so no two sources are given the
        // same one.
        return test::rssDocumentOf(QStringLiteral("h%1%2-").arg(host).arg(path), kItemsPerSource);
    });
    bench::BenchPass pass(db.path());
    runPasses(state, db, pass);
}

} // namespace

BENCHMARK(BM_PassOverHttp2)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1))->UseRealTime();
BENCHMARK(BM_PassOverHttp11)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1))->UseRealTime();

// Only where h2load is installed: without it there is no floor to print.
[[maybe_unused]] const bool h2loadFloor = !QStandardPaths::findExecutable(QStringLiteral("h2load")).isEmpty()
    && benchmark::RegisterBenchmark("BM_PassFloorH2load", BM_PassFloorH2load)
           ->Unit(benchmark::kMillisecond)
           ->Iterations(bench::sized(3, 1))
           ->UseManualTime();
