// Handing over every headline waiting on a private Tiny Tiny RSS (TtRssServer)
// seeded with 1,000 feeds of 100 entries: 100,000 headlines, in pages of 200.
//
// BM_SyncFloorPlainClient is the floor: a plain client (QNetworkAccessManager,
// one post after the other on one connection) logging in and walking every
// page of getHeadlines; the time is the server's to hand them over.
// BM_SyncServiceWalk walks the same pages through the reader's TtRssService.
// BM_FirstSync (runFirstSync) is the first sync of an empty store from the
// same server, against that floor. Each gives `headlines` and `headlines_per_s`.
#include "BenchDatabase.h"
#include "BenchSize.h"

#include "platform/NetworkFetcher.h"
#include "support/TtRssServer.h"
#include "sync/SyncService.h"
#include "sync/TtRssService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSet>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace hyt;

namespace {

const int kFeeds = bench::sized(1000, 20);
const int kEntriesPerFeed = bench::sized(100, 50);
constexpr int kPage = TtRssService::kPageCap;
constexpr int kCallLimitMs = 120000;

// One server for every case, started and seeded at the first one's need and
// stopped before the application goes.
struct SeededServer {
    std::unique_ptr<test::TtRssServer> server;
    QString error;
    int headlines = 0;
};

SeededServer &seeded()
{
    static SeededServer one = [] {
        SeededServer made;
        try {
            made.server = std::make_unique<test::TtRssServer>();
            QElapsedTimer clock;
            clock.start();
            made.server->seedQuietFeeds(kFeeds, kEntriesPerFeed);
            made.headlines = made.server->sql(QStringLiteral("SELECT count(*) FROM ttrss_user_entries WHERE owner_uid = 1")).toInt();
            std::fprintf(stderr, "Tiny Tiny RSS started in %lld ms, seeded with %d headlines in %lld ms\n",
                         qint64(made.server->startMilliseconds()), made.headlines, qint64(clock.elapsed()));
        } catch (const std::exception &e) {
            made.error = QString::fromUtf8(e.what());
        }
        qAddPostRoutine([] { seeded().server.reset(); });
        return made;
    }();
    return one;
}

SyncAccount account()
{
    return {seeded().server->address(), QString::fromLatin1(test::TtRssServer::kUser)};
}

QString password()
{
    return QString::fromLatin1(test::TtRssServer::kPassword);
}

// Turns the event loop until `done` holds or the call's time is up.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer limit;
    limit.start();
    // Wakes the wait now and then to look at the clock.
    QTimer wake;
    wake.start(100);
    while (!done() && limit.elapsed() < kCallLimitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// The API as a client with nothing of the reader's: a post, its envelope's content.
class PlainApiClient {
public:
    PlainApiClient() { m_network.setProxy(QNetworkProxy::NoProxy); }

    std::optional<QJsonValue> call(QJsonObject body)
    {
        if (!m_sid.isEmpty())
            body.insert(QStringLiteral("sid"), m_sid);
        QNetworkRequest request(TtRssService::apiAddress(seeded().server->address()));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        waitFor([reply] { return reply->isFinished(); });
        const QJsonObject envelope = QJsonDocument::fromJson(reply->readAll()).object();
        const bool answered = reply->isFinished() && reply->error() == QNetworkReply::NoError;
        // Finished and outside its signals: gone now, not at an event loop this wait never returns to.
        delete reply;
        if (!answered || envelope.value(QStringLiteral("status")).toInt(-1) != 0)
            return std::nullopt;
        return envelope.value(QStringLiteral("content"));
    }

    std::optional<QJsonArray> headlines(int skip)
    {
        const auto content = call({{QStringLiteral("op"), QStringLiteral("getHeadlines")},
                                   {QStringLiteral("feed_id"), -4},
                                   {QStringLiteral("view_mode"), QStringLiteral("all_articles")},
                                   {QStringLiteral("since_id"), 0},
                                   {QStringLiteral("skip"), skip},
                                   {QStringLiteral("limit"), kPage},
                                   {QStringLiteral("show_content"), false},
                                   {QStringLiteral("show_excerpt"), false}});
        if (!content || !content->isArray())
            return std::nullopt;
        return content->toArray();
    }

    bool logIn()
    {
        const auto content = call({{QStringLiteral("op"), QStringLiteral("login")},
                                   {QStringLiteral("user"), QString::fromLatin1(test::TtRssServer::kUser)},
                                   {QStringLiteral("password"), password()}});
        m_sid = content ? content->toObject().value(QStringLiteral("session_id")).toString() : QString();
        return !m_sid.isEmpty();
    }

private:
    QNetworkAccessManager m_network;
    QString m_sid;
};

// Checks the walk and reports it.
void report(benchmark::State &state, const QSet<qint64> &ids, int seen, int pages, qint64 ns)
{
    if (seen != seeded().headlines || ids.size() != seen)
        state.SkipWithError(QStringLiteral("%1 headlines handed over (%2 distinct) of %3")
                                .arg(seen)
                                .arg(ids.size())
                                .arg(seeded().headlines)
                                .toUtf8()
                                .constData());
    state.counters["headlines"] = seen;
    state.counters["pages"] = pages;
    state.counters["headlines_per_s"] = ns > 0 ? double(seen) * 1e9 / double(ns) : 0;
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
        PlainApiClient client;
        return client.logIn() && client.headlines(0);
    }();
    if (!warm)
        state.SkipWithError("the server does not answer");
    return warm;
}

void BM_SyncFloorPlainClient(benchmark::State &state)
{
    if (!serverReady(state))
        return;
    QSet<qint64> ids;
    int seen = 0;
    int pages = 0;
    qint64 ns = 0;
    for (auto _ : state) {
        ids.clear();
        seen = pages = 0;
        QElapsedTimer clock;
        clock.start();
        PlainApiClient client;
        if (!client.logIn()) {
            state.SkipWithError("the plain client could not log in");
            return;
        }
        for (qsizetype got = kPage; got == kPage; ++pages) {
            const std::optional<QJsonArray> page = client.headlines(seen);
            if (!page) {
                state.SkipWithError("a page of headlines failed");
                return;
            }
            for (const QJsonValue &headline : *page)
                ids.insert(headline.toObject().value(QStringLiteral("id")).toInteger());
            got = page->size();
            seen += int(got);
        }
        ns = clock.nsecsElapsed();
    }
    report(state, ids, seen, pages, ns);
}

void BM_SyncServiceWalk(benchmark::State &state)
{
    if (!serverReady(state))
        return;
    QSet<qint64> ids;
    int seen = 0;
    int pages = 0;
    qint64 ns = 0;
    for (auto _ : state) {
        ids.clear();
        seen = pages = 0;
        QElapsedTimer clock;
        clock.start();
        NetworkFetcher fetcher;
        TtRssService service(fetcher);
        std::optional<SyncFailure> login;
        service.logIn(account(), password(), [&](const SyncFailure &why) { login = why; });
        if (!waitFor([&] { return login.has_value(); }) || login->failed()) {
            state.SkipWithError("the service could not log in");
            return;
        }
        for (bool more = true; more; ++pages) {
            std::optional<SyncFailure> why;
            service.headlinesSince(0, seen, kPage, [&](const QList<Headline> &page, bool hasMore, const SyncFailure &failure) {
                for (const Headline &headline : page)
                    ids.insert(headline.id);
                seen += int(page.size());
                more = hasMore;
                why = failure;
            });
            if (!waitFor([&] { return why.has_value(); }) || why->failed()) {
                state.SkipWithError("a page of headlines failed");
                return;
            }
        }
        ns = clock.nsecsElapsed();
    }
    report(state, ids, seen, pages, ns);
}

// The first sync of a store: given the seeded server's account and password
// and the path of a fresh copy of the delivered database, it syncs that store
// to its end on this thread's event loop and gives how many headlines it
// stored (negative when it failed).
using FirstSync = std::function<int(const SyncAccount &account, const QString &password, const QString &databasePath)>;

// Where the sync pass plugs in: return the callable that runs it.
FirstSync firstSync()
{
    return {};
}

void runFirstSync(benchmark::State &state, const FirstSync &sync)
{
    if (!serverReady(state))
        return;
    int stored = 0;
    qint64 ns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::BenchDatabase db;
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        stored = sync(account(), password(), db.path());
        ns += clock.nsecsElapsed();
        if (stored != seeded().headlines) {
            state.SkipWithError(QStringLiteral("the first sync stored %1 of %2 headlines").arg(stored).arg(seeded().headlines).toUtf8().constData());
            return;
        }
    }
    state.counters["headlines"] = stored;
    state.counters["headlines_per_s"] = ns > 0 ? double(stored) * state.iterations() * 1e9 / double(ns) : 0;
}

} // namespace

BENCHMARK(BM_SyncFloorPlainClient)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SyncServiceWalk)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// After the floor, which it is held against.
namespace {
const bool g_firstSyncRegistered = [] {
    if (FirstSync sync = firstSync()) {
        benchmark::RegisterBenchmark("BM_FirstSync", [sync](benchmark::State &state) { runFirstSync(state, sync); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->UseRealTime();
    }
    return true;
}();

} // namespace
