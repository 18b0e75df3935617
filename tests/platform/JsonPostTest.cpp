/*
 * Posts JSON through NetworkFetcher to a loopback server and checks both directions: the body and
 * request head that arrive, and the answer or typed failure that comes back. postAndWait turns the
 * callback-based post into a blocking call, so a test can check each result right after its
 * request. The second test sends its requests through one fetcher with a 500 ms limit, so each
 * case also shows that the failure before it did not spoil the next request.
 */
#include "platform/NetworkFetcher.h"
#include "support/FetchFailurePrinter.h"
#include "support/LoopbackHttpServer.h"
#include "support/Wait.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace hyt {
namespace {

using test::LoopbackHttpServer;
using Response = LoopbackHttpServer::Response;

FetchResult postAndWait(JsonPoster &poster, const QUrl &address, const QByteArray &json)
{
    // Stays empty until the callback runs, which is what ends the wait. If 30 seconds pass first,
    // the expectation fails and the caller gets a default FetchResult, not an access to an empty
    // optional.
    std::optional<FetchResult> result;
    poster.post(address, json, [&](const FetchResult &r) { result = r; });
    EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }, 30s)) << address.toString().toStdString();
    return result.value_or(FetchResult{});
}

TEST(JsonPostTest, SendsItsBodyAsJsonAndHandsBackTheAnswer)
{
    LoopbackHttpServer server;
    QMutex mutex;
    QByteArray received;
    server.setHandler([&](const QString &, const QByteArray &body) {
        // The test takes the same mutex before it reads received, so the two accesses stay ordered
        // even if the handler runs on another thread.
        QMutexLocker lock(&mutex);
        received = body;
        Response r;
        r.body = R"({"status":0,"content":"好"})";
        return r;
    });
    NetworkFetcher fetcher;
    // Non-ASCII text and 100000 filler bytes make a body that would no longer equal received if it
    // were re-encoded or cut short on the way.
    const QByteArray json = QByteArray(R"({"op":"login","user":"读者","filler":")") + QByteArray(100000, 'x') + "\"}";
    const FetchResult result = postAndWait(fetcher, QUrl(server.url(QStringLiteral("/api/"))), json);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.body, QByteArray(R"({"status":0,"content":"好"})"));
    QMutexLocker lock(&mutex);
    EXPECT_EQ(received, json);
    const QByteArray head = server.lastRequestHead(QStringLiteral("/api/"));
    EXPECT_TRUE(head.startsWith("POST /api/ HTTP/1.1")) << head.constData();
    EXPECT_TRUE(head.contains("Content-Type: application/json")) << head.constData();
}

TEST(JsonPostTest, AnAnswerIsBoundedAsALoadIs)
{
    LoopbackHttpServer server;
    Response announced;
    announced.body = QByteArray(50 * 1024 * 1024, ' ');
    server.setResponse(QStringLiteral("/announced"), announced);
    // Same 50 MB body, but without a length in the head, so the limit can only be noticed while
    // the bytes come in; hence Bound::Body instead of AnnouncedLength.
    Response streamed = announced;
    streamed.omitLength = true;
    server.setResponse(QStringLiteral("/streamed"), streamed);
    Response slow;
    slow.body = "{}";
    // Longer than both the 500 ms timeout and the 2500 ms ceiling checked below, so the case
    // passes only if the fetcher gives up before the answer comes.
    slow.delayMs = 3000;
    server.setResponse(QStringLiteral("/slow"), slow);
    NetworkFetcher::Limits limits;
    limits.timeout = 500ms;
    NetworkFetcher fetcher(limits);
    const struct {
        const char *name;
        QUrl address;
        FetchFailure failure;
    } cases[] = {
        {"announced 50 MB", server.url(QStringLiteral("/announced")), {.kind = FetchFailure::Kind::TooLarge, .bound = FetchFailure::Bound::AnnouncedLength}},
        {"50 MB growing", server.url(QStringLiteral("/streamed")), {.kind = FetchFailure::Kind::TooLarge, .bound = FetchFailure::Bound::Body}},
        {"slower than the bound", server.url(QStringLiteral("/slow")), {.kind = FetchFailure::Kind::TimedOut, .bound = FetchFailure::Bound::Time}},
        {"a local file", QUrl::fromLocalFile(QStringLiteral("/etc/hostname")), {.kind = FetchFailure::Kind::BadAddress}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        const FetchResult result = postAndWait(fetcher, c.address, "{}");
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.body.isEmpty());
        EXPECT_EQ(result.failure.kind, c.failure.kind);
        EXPECT_EQ(result.failure.bound, c.failure.bound);
        EXPECT_LT(clock.elapsed(), 2500);
    }
    const FetchResult missing = postAndWait(fetcher, QUrl(server.url(QStringLiteral("/missing"))), "{}");
    EXPECT_EQ(missing.failure.kind, FetchFailure::Kind::HttpStatus);
    EXPECT_EQ(missing.httpStatus, 404);
    EXPECT_TRUE(missing.body.isEmpty());
}

} // namespace
} // namespace hyt
