/*
 * Checks the fetcher against loopback servers and temporary files: what a load delivers, how each
 * failure is classified, when callbacks come, how many loads run at once and what cancelling does.
 * Most tests prepare answers on a server, start loads and turn the event loop until the callbacks
 * have set local variables. Callbacks capture those locals by reference, so a test must not return
 * while one could still come. Loads that must never answer are given long delays and ended by
 * cancelling or by destroying the fetcher; a further stretch of event loop then shows that nothing
 * is delivered late.
 */
#include "platform/NetworkFetcher.h"
#include "support/FetchFailurePrinter.h"
#include "support/LoopbackHttpServer.h"
#include "support/TrustedTestAuthority.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace hyt {
namespace {

using test::LoopbackHttpServer;
using test::waitUntil;
using Response = LoopbackHttpServer::Response;

// Sets only the body and the content type; the status stays at the default of Response.
Response ok(const QByteArray &body, const QByteArray &contentType = "text/xml")
{
    Response r;
    r.body = body;
    r.headers = {{"Content-Type", contentType}};
    return r;
}

// The body is deliberately not empty: the failure tests expect an empty result body, which shows
// that an error page is not passed on as content.
Response status(int code)
{
    Response r;
    r.status = code;
    r.body = "error page";
    return r;
}

// A 302 answer; the tests give a path as the location, so the fetcher must resolve it against the
// address it asked.
Response redirect(const QByteArray &location)
{
    Response r;
    r.status = 302;
    r.headers = {{"Location", location}};
    return r;
}

// Runs the event loop until the load is done; fails the test when it never is.
FetchResult fetchAndWait(NetworkFetcher &fetcher, const QString &address,
                         std::chrono::milliseconds limit = 30s)
{
    std::optional<FetchResult> result;
    int calls = 0;
    // The ticket is held until the function returns, after the wait, so the captured locals
    // outlive a normal delivery.
    auto ticket = fetcher.fetch(address, [&](const FetchResult &r) {
        ++calls;
        result = r;
    });
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, limit)) << address.toStdString();
    // Catches a second delivery as well as a missing one.
    EXPECT_EQ(calls, 1);
    if (result)
        return *result;
    // After a timeout the caller still gets a result, with an error that names the cause, so its
    // own checks can fail in an orderly way.
    FetchResult never;
    never.error = QStringLiteral("never delivered");
    return never;
}

// Lets queued events run for a while (for checks that something does NOT happen).
void settle(std::chrono::milliseconds time)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is the elapsed time itself, so the wait normally ends after the time asked
    // for; the extra 5 s is only an upper bound. For 600 ms the limit is 5600 ms.
    waitUntil([&] { return clock.elapsed() >= time.count(); }, time + 5s);
}

// The file is closed, and so flushed, when the QFile goes out of scope on return. The content is
// therefore on disk before the path is used.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// Records, on the server thread, when each request arrived and when its delayed
// answer can leave at the earliest. A slot cannot be reused before its answer has
// left, so the number of overlapping [arrival, earliest answer) intervals bounds
// from below what the client had in flight, with no assumption about speed.
class ArrivalLog {
public:
    // One clock for the whole log, so the times of different requests can be compared.
    ArrivalLog() { m_clock.start(); }

    // Notes the request and builds its delayed answer in one step, so the logged due time and the
    // real delay come from the same number. With a delay of 400 ms the entry is due 380 ms after
    // arrival.
    Response record(int delayMs, const QString &tag)
    {
        // Requests are recorded on the server thread while the test thread reads the log, so both
        // sides take the lock.
        QMutexLocker lock(&m_mutex);
        const qint64 now = m_clock.nsecsElapsed();
        // 20 ms off the due time: margin for timer and clock granularity.
        m_entries.push_back({now, now + (qint64(delayMs) - 20) * 1000000, tag});
        Response r;
        r.delayMs = delayMs;
        r.body = "slow " + tag.toUtf8();
        return r;
    }

    // Greatest number of requests (optionally of one tag) seen in flight together.
    int peak(const QString &tag = QString()) const
    {
        QMutexLocker lock(&m_mutex);
        int best = 0;
        // The number in flight can only rise when a request arrives, so it is enough to count at
        // the arrival times. An empty tag counts the requests of all tags together.
        for (const Entry &at : m_entries) {
            if (!tag.isEmpty() && at.tag != tag)
                continue;
            int overlapping = 0;
            for (const Entry &e : m_entries) {
                if (!tag.isEmpty() && e.tag != tag)
                    continue;
                // The interval includes the arrival and excludes the due time, so an entry counts
                // itself. With arrivals at 0, 100 and 400 ms, due at 380, 480 and 780 ms, the
                // count is 1, then 2, then 2 again, because the first has ended by 400; the peak
                // is 2.
                if (e.arrived <= at.arrived && at.arrived < e.due)
                    ++overlapping;
            }
            best = std::max(best, overlapping);
        }
        return best;
    }

    int size() const
    {
        QMutexLocker lock(&m_mutex);
        return int(m_entries.size());
    }

private:
    struct Entry {
        // Both times are nanoseconds on the log's clock.
        qint64 arrived;
        qint64 due;
        QString tag;
    };
    // Mutable because the const readers have to lock it too.
    mutable QMutex m_mutex;
    QElapsedTimer m_clock;
    std::vector<Entry> m_entries;
};

// ---------------------------------------------------------------------------
// The loopback server itself

TEST(LoopbackHttpServerTest, RefusesAddressesOutsideLoopback)
{
    EXPECT_THROW(LoopbackHttpServer(QHostAddress(QStringLiteral("192.0.2.1"))), std::invalid_argument);
    EXPECT_THROW(LoopbackHttpServer(QHostAddress(QHostAddress::Any)), std::invalid_argument);
    // Braces keep this an expression; with parentheses it would be read as a function declaration.
    EXPECT_THROW(LoopbackHttpServer{QHostAddress()}, std::invalid_argument);
}

// The query is part of the key: a request for /feed neither gets the answer set for /feed?page=2
// nor adds to its count.
TEST(LoopbackHttpServerTest, CountsRequestsByTargetIncludingQuery)
{
    LoopbackHttpServer server;
    server.setResponse(QStringLiteral("/feed?page=2"), ok("two"));
    NetworkFetcher fetcher;
    EXPECT_EQ(fetchAndWait(fetcher, server.url(QStringLiteral("/feed?page=2"))).body, QByteArray("two"));
    EXPECT_FALSE(fetchAndWait(fetcher, server.url(QStringLiteral("/feed"))).ok);   // 404
    EXPECT_EQ(server.requestCount(QStringLiteral("/feed?page=2")), 1);
    EXPECT_EQ(server.requestCount(QStringLiteral("/feed")), 1);
    EXPECT_EQ(server.totalRequests(), 2);
    EXPECT_TRUE(server.lastRequestHead(QStringLiteral("/feed?page=2")).startsWith("GET /feed?page=2 HTTP/1.1\r\n"));
}

// ---------------------------------------------------------------------------
// Successful loads

TEST(NetworkFetcherTest, LoadsBodyAndCharsetFromContentType)
{
    // The charset is delivered in lower case and without quotes, and is empty when the header
    // names none. It comes from the content type alone; the body plays no part.
    LoopbackHttpServer server;
    server.setResponse(QStringLiteral("/gbk"), ok("<rss/>", "text/xml; charset=GBK"));
    server.setResponse(QStringLiteral("/quoted"), ok("<rss/>", "application/rss+xml;charset=\"UTF-8\""));
    server.setResponse(QStringLiteral("/none"), ok("<rss/>", "text/xml"));
    NetworkFetcher fetcher;

    const FetchResult gbk = fetchAndWait(fetcher, server.url(QStringLiteral("/gbk")));
    ASSERT_TRUE(gbk.ok) << gbk.error.toStdString();
    EXPECT_EQ(gbk.body, QByteArray("<rss/>"));
    EXPECT_EQ(gbk.httpCharset, QByteArray("gbk"));
    EXPECT_TRUE(gbk.error.isEmpty());

    EXPECT_EQ(fetchAndWait(fetcher, server.url(QStringLiteral("/quoted"))).httpCharset, QByteArray("utf-8"));
    const FetchResult none = fetchAndWait(fetcher, server.url(QStringLiteral("/none")));
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(none.httpCharset.isEmpty());

    const QByteArray head = server.lastRequestHead(QStringLiteral("/gbk"));
    EXPECT_TRUE(head.contains("User-Agent: Mozilla/5.0 (compatible; hongyuetai/0.1)")) << head.toStdString();
}

TEST(NetworkFetcherTest, GzipBodyArrivesDecompressed)
{
    LoopbackHttpServer server;
    // Long and repetitive, so the compressed form is far smaller and clearly different from the
    // body expected back.
    QByteArray body;
    for (int i = 0; i < 2000; ++i)
        body += "<item><title>news " + QByteArray::number(i) + "</title></item>\n";
    Response r = ok(body, "text/xml; charset=utf-8");
    r.gzip = true;
    server.setResponse(QStringLiteral("/gz"), r);
    NetworkFetcher fetcher;

    const FetchResult result = fetchAndWait(fetcher, server.url(QStringLiteral("/gz")));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.body, body);
    EXPECT_EQ(result.httpCharset, QByteArray("utf-8"));
    // Qt unpacks a body by itself only when it added the Accept-Encoding header itself; setting
    // that header by hand would turn this off and hand over the packed bytes.
    const QByteArray head = server.lastRequestHead(QStringLiteral("/gz"));
    // QNetworkAccessManager asked for gzip itself (among other encodings).
    EXPECT_TRUE(QRegularExpression(QStringLiteral("(?im)^accept-encoding:[^\r\n]*\\bgzip\\b"))
                    .match(QString::fromLatin1(head))
                    .hasMatch())
        << head.toStdString();
}

TEST(NetworkFetcherTest, BodyWithoutContentLengthLoads)
{
    LoopbackHttpServer server;
    Response r = ok(QByteArray(100000, 'x'));
    // Without an announced length the fetcher cannot know the size beforehand, yet all 100000
    // bytes must arrive.
    r.omitLength = true;
    server.setResponse(QStringLiteral("/stream"), r);
    NetworkFetcher fetcher;
    const FetchResult result = fetchAndWait(fetcher, server.url(QStringLiteral("/stream")));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.body.size(), 100000);
}

TEST(NetworkFetcherTest, FollowsRedirectChainOfFive)
{
    LoopbackHttpServer server;
    // /r1 leads to /r2 and so on to /r5, which leads to /doc: five redirects, the most that still
    // load. The failure table has the case with six.
    for (int i = 1; i <= 5; ++i) {
        const QByteArray next = i < 5 ? "/r" + QByteArray::number(i + 1) : QByteArray("/doc");
        server.setResponse(QStringLiteral("/r") + QString::number(i), redirect(next));
    }
    server.setResponse(QStringLiteral("/doc"), ok("the document", "text/xml; charset=big5"));
    NetworkFetcher fetcher;

    const FetchResult result = fetchAndWait(fetcher, server.url(QStringLiteral("/r1")));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.body, QByteArray("the document"));
    // The charset belongs to the final answer, not to a redirect on the way.
    EXPECT_EQ(result.httpCharset, QByteArray("big5"));
    EXPECT_EQ(server.requestCount(QStringLiteral("/doc")), 1);
}

// The same file must load by absolute path, by file URL and by a path relative to the current
// directory. No HTTP header is involved, so the charset stays empty.
TEST(NetworkFetcherTest, LoadsLocalFilesByPathAndUrl)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeFile(dir, QStringLiteral("feed.xml"), "<rss>local</rss>");
    NetworkFetcher fetcher;

    const FetchResult byPath = fetchAndWait(fetcher, path);
    ASSERT_TRUE(byPath.ok) << byPath.error.toStdString();
    EXPECT_EQ(byPath.body, QByteArray("<rss>local</rss>"));
    EXPECT_TRUE(byPath.httpCharset.isEmpty());

    const FetchResult byUrl = fetchAndWait(fetcher, QUrl::fromLocalFile(path).toString());
    ASSERT_TRUE(byUrl.ok) << byUrl.error.toStdString();
    EXPECT_EQ(byUrl.body, QByteArray("<rss>local</rss>"));

    const FetchResult relative = fetchAndWait(fetcher, QDir::current().relativeFilePath(path));
    ASSERT_TRUE(relative.ok) << relative.error.toStdString();
    EXPECT_EQ(relative.body, QByteArray("<rss>local</rss>"));

    // An empty file is a success with an empty body, so callers have to look at ok and not at the
    // size.
    const QString empty = writeFile(dir, QStringLiteral("empty.xml"), QByteArray());
    const FetchResult nothing = fetchAndWait(fetcher, empty);
    EXPECT_TRUE(nothing.ok) << nothing.error.toStdString();
    EXPECT_TRUE(nothing.body.isEmpty());
}

// ---------------------------------------------------------------------------
// Failures, one table

struct FailureCase {
    // Also becomes the last part of the generated test's name, so it must be unique in the table
    // and made of letters, digits or underscores.
    const char *name;
    // The kind, and what the fetcher can know of it.
    FetchFailure failure;
    // Prepares the server (or files) and gives the address to load.
    std::function<QString(LoopbackHttpServer &, const QTemporaryDir &)> setUp;
    // Rows that leave this out run with the fetcher's default limits.
    NetworkFetcher::Limits limits{};
    // Null means that the wording of the error is not checked beyond being non-empty.
    const char *errorHint = nullptr;   // a word the error should contain
};

// Lets GoogleTest show a case by its name instead of dumping the bytes of the struct.
void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

// Changes one limit and leaves the rest at their defaults, so a case can only fail on the bound it
// is about.
NetworkFetcher::Limits withTimeout(std::chrono::milliseconds timeout)
{
    NetworkFetcher::Limits limits;
    limits.timeout = timeout;
    return limits;
}

NetworkFetcher::Limits withMaxBytes(qint64 maxBytes)
{
    NetworkFetcher::Limits limits;
    limits.maxBytes = maxBytes;
    return limits;
}

// Builds prefix1 to prefixN, each leading to the next and the last to /doc, and returns the
// address of the first. With "/hop" and 6 that is /hop1 to /hop6, one redirect more than the
// fetcher follows.
QString redirectChain(LoopbackHttpServer &server, const QString &prefix, int hops)
{
    for (int i = 1; i <= hops; ++i) {
        const QString next = i < hops ? prefix + QString::number(i + 1) : QStringLiteral("/doc");
        server.setResponse(prefix + QString::number(i), redirect(next.toUtf8()));
    }
    server.setResponse(QStringLiteral("/doc"), ok("the document"));
    return server.url(prefix + QStringLiteral("1"));
}

using K = FetchFailure::Kind;
using B = FetchFailure::Bound;

// Each row states the complete failure expected: the kind and, where they apply, the HTTP status,
// Qt's network error and the bound that was passed. The set-up functions run inside the test, not
// when the table is built, so they can use that test's server and directory.
const FailureCase kFailures[] = {
    {"Status500", {K::HttpStatus, 500, QNetworkReply::InternalServerError},
     [](LoopbackHttpServer &s, const QTemporaryDir &) {
         s.setResponse(QStringLiteral("/x"), status(500));
         return s.url(QStringLiteral("/x"));
     }, {}, "Internal Server Error"},
    {"Status404", {K::HttpStatus, 404, QNetworkReply::ContentNotFoundError},
     [](LoopbackHttpServer &s, const QTemporaryDir &) {
         s.setResponse(QStringLiteral("/x"), status(404));
         return s.url(QStringLiteral("/x"));
     }, {}, "Not Found"},
    {"Status403WithBody", {K::HttpStatus, 403, QNetworkReply::ContentAccessDenied},
     [](LoopbackHttpServer &s, const QTemporaryDir &) {
         s.setResponse(QStringLiteral("/x"), status(403));
         return s.url(QStringLiteral("/x"));
     }},
    {"UnknownPathIs404", {K::HttpStatus, 404, QNetworkReply::ContentNotFoundError},
     [](LoopbackHttpServer &s, const QTemporaryDir &) { return s.url(QStringLiteral("/nothing-here")); }},
    {"AnswerPastTheTimeout", {.kind = K::TimedOut, .bound = B::Time},
     [](LoopbackHttpServer &s, const QTemporaryDir &) {
         Response r = ok("late");
         // The answer is due after 2000 ms while the limit is 300 ms, a gap wide enough for a slow
         // machine.
         r.delayMs = 2000;
         s.setResponse(QStringLiteral("/late"), r);
         return s.url(QStringLiteral("/late"));
     },
     withTimeout(300ms), "timed out"},
    {"TrickleThatNeverFallsSilentPastTheTimeout", {.kind = K::TimedOut, .bound = B::Time},
     [](LoopbackHttpServer &s, const QTemporaryDir &) {
         // Data keeps coming with pauses of 50 ms, far below the 400 ms limit. A limit on silence
         // alone would never strike, so the time must be bounded over the whole load.
         Response r = ok(QByteArray(100, 'a'));
         r.trickleMs = 50;
         s.setResponse(QStringLiteral("/trickle"), r);
         return s.url(QStringLiteral("/trickle"));
     },
     withTimeout(400ms), "timed out"},
    {"OversizeAnnouncedByContentLength", {.kind = K::TooLarge, .bound = B::AnnouncedLength},   // the real default limit of 16 MiB
     [](LoopbackHttpServer &s, const QTemporaryDir &) {
         // 17 MiB against the default 16 MiB. The expected bound is the announced length, so the
         // load is refused on the header and not after counting the body.
         s.setResponse(QStringLiteral("/big"), ok(QByteArray(17 * 1024 * 1024, 'a')));
         return s.url(QStringLiteral("/big"));
     }, {}, "size limit"},
    {"OversizeWithoutContentLength", {.kind = K::TooLarge, .bound = B::Body},
     [](LoopbackHttpServer &s, const QTemporaryDir &) {
         // 64 KiB with no length announced, so only counting the bytes as they arrive can find the
         // excess over 4096.
         Response r = ok(QByteArray(64 * 1024, 'a'));
         r.omitLength = true;
         s.setResponse(QStringLiteral("/big"), r);
         return s.url(QStringLiteral("/big"));
     },
     withMaxBytes(4096), "size limit"},
    {"OversizeOnlyAfterGzipDecompression", {.kind = K::TooLarge, .bound = B::Body},
     [](LoopbackHttpServer &s, const QTemporaryDir &) {
         Response r = ok(QByteArray(256 * 1024, 'a'));   // compresses to far below the limit
         // The length on the wire is within the limit, so the count has to be made on the unpacked
         // bytes.
         r.gzip = true;
         s.setResponse(QStringLiteral("/bomb"), r);
         return s.url(QStringLiteral("/bomb"));
     },
     withMaxBytes(4096), "size limit"},
    {"RedirectChainOfSix", {K::Unreachable, 302, QNetworkReply::TooManyRedirectsError},
     [](LoopbackHttpServer &s, const QTemporaryDir &) { return redirectChain(s, QStringLiteral("/hop"), 6); }, {}, "redirect"},
    {"RedirectLoop", {K::Unreachable, 302, QNetworkReply::TooManyRedirectsError},
     [](LoopbackHttpServer &s, const QTemporaryDir &) {
         // The path leads back to itself, so only the limit on redirects ends the load. The status
         // reported is that of the last redirect, 302.
         s.setResponse(QStringLiteral("/loop"), redirect("/loop"));
         return s.url(QStringLiteral("/loop"));
     }, {}, "redirect"},
    {"ConnectionRefused", {K::Unreachable, 0, QNetworkReply::ConnectionRefusedError},
     [](LoopbackHttpServer &, const QTemporaryDir &) {
         quint16 port = 0;
         {
             // The inner block ends the server's life before the address is built, so the port is
             // known but no longer listened on.
             LoopbackHttpServer closed;   // take a free port, then close it
             port = closed.port();
         }
         return QStringLiteral("http://127.0.0.1:%1/feed").arg(port);
     }},
    {"MissingFile", {K::NoFile},
     [](LoopbackHttpServer &, const QTemporaryDir &dir) { return dir.filePath(QStringLiteral("missing.xml")); }, {}, "no such file"},
    {"MissingFileUrl", {K::NoFile},
     [](LoopbackHttpServer &, const QTemporaryDir &dir) {
         return QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.xml"))).toString();
     }, {}, "no such file"},
    {"DirectoryIsNoFile", {K::Unreadable}, [](LoopbackHttpServer &, const QTemporaryDir &dir) { return dir.path(); }},
    {"FileOverTheLimit", {.kind = K::TooLarge, .bound = B::FileLength},
     [](LoopbackHttpServer &, const QTemporaryDir &dir) {
         // 5000 bytes against 4096; the bound named is the file's length, the counterpart of the
         // announced length for HTTP.
         return writeFile(dir, QStringLiteral("big.xml"), QByteArray(5000, 'x'));
     },
     withMaxBytes(4096), "size limit"},
    {"FtpScheme", {K::BadAddress}, [](LoopbackHttpServer &, const QTemporaryDir &) { return QStringLiteral("ftp://127.0.0.1/feed.xml"); }, {}, "unsupported"},
    {"JavascriptScheme", {K::BadAddress},
     [](LoopbackHttpServer &, const QTemporaryDir &) { return QStringLiteral("javascript:alert(1)"); }, {}, "unsupported"},
    {"MailtoScheme", {K::BadAddress},
     [](LoopbackHttpServer &, const QTemporaryDir &) { return QStringLiteral("mailto:someone@example.invalid"); }, {}, "unsupported"},
    {"HttpWithoutHost", {K::BadAddress}, [](LoopbackHttpServer &, const QTemporaryDir &) { return QStringLiteral("http:///feed"); }},
    {"EmptyAddress", {K::BadAddress}, [](LoopbackHttpServer &, const QTemporaryDir &) { return QString(); }},
};

// Runs one test for each row of the table, with a new server, directory and fetcher every time.
class NetworkFetcherFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(NetworkFetcherFailureTest, FailsWithoutBody)
{
    const FailureCase &c = GetParam();
    LoopbackHttpServer server;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Must come before the load, since it registers the answers or writes the files the address
    // refers to.
    const QString address = c.setUp(server, dir);
    NetworkFetcher fetcher(c.limits);

    const FetchResult result = fetchAndWait(fetcher, address);
    EXPECT_FALSE(result.ok) << address.toStdString();
    EXPECT_TRUE(result.body.isEmpty());
    EXPECT_TRUE(result.httpCharset.isEmpty());
    EXPECT_FALSE(result.error.isEmpty());
    // Compares the failure as a whole, so a right kind with a wrong status or bound does not pass.
    EXPECT_EQ(result.failure, c.failure);
    // The failure is for the reason the case is about (messages are for logs, so only a hint).
    if (c.errorHint) {
        EXPECT_TRUE(result.error.contains(QLatin1String(c.errorHint), Qt::CaseInsensitive))
            << result.error.toStdString();
    }
}

// The last argument names each test after its row, so a failing case can be recognised and run by
// itself.
INSTANTIATE_TEST_SUITE_P(Table, NetworkFetcherFailureTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Delivery

TEST(NetworkFetcherTest, NeverCallsBackInsideFetch)
{
    LoopbackHttpServer server;
    server.setResponse(QStringLiteral("/ok"), ok("x"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = writeFile(dir, QStringLiteral("a.xml"), "a");
    NetworkFetcher fetcher;

    // Mixes loads that need the network with ones whose outcome is known at once: local files,
    // unsupported schemes and an empty address. The latter are the ones that could tempt a fetcher
    // to answer on the spot.
    const QStringList addresses = {server.url(QStringLiteral("/ok")), server.url(QStringLiteral("/404")), file,
                                   dir.filePath(QStringLiteral("missing.xml")), QStringLiteral("ftp://x/y"),
                                   QStringLiteral("javascript:void(0)"), QString()};
    // True only while a call to fetch is running, so a callback can tell whether it was entered
    // from inside one.
    bool insideFetch = false;
    int delivered = 0;
    int deliveredInside = 0;
    std::vector<std::shared_ptr<FetchTicket>> tickets;
    for (const QString &address : addresses) {
        insideFetch = true;
        tickets.push_back(fetcher.fetch(address, [&](const FetchResult &) {
            ++delivered;
            if (insideFetch)
                ++deliveredInside;
        }));
        insideFetch = false;
    }
    // The event loop has not turned since the first fetch, so nothing may have been delivered yet.
    EXPECT_EQ(delivered, 0);
    ASSERT_TRUE(waitUntil([&] { return delivered == int(addresses.size()); }));
    EXPECT_EQ(deliveredInside, 0);
}

TEST(NetworkFetcherTest, CallbackMayFetchAgainAndDropItsTicket)
{
    LoopbackHttpServer server;
    server.setResponse(QStringLiteral("/a"), ok("a"));
    server.setResponse(QStringLiteral("/b"), ok("b"));
    NetworkFetcher fetcher;

    // Declared outside the callbacks because both tickets are used from inside them. As a callback
    // never runs inside fetch, each variable is assigned before its callback can touch it.
    std::shared_ptr<FetchTicket> first;
    std::shared_ptr<FetchTicket> second;
    QByteArray seen;
    first = fetcher.fetch(server.url(QStringLiteral("/a")), [&](const FetchResult &r) {
        seen += r.body;
        // The callback goes on using its captures after this, so the fetcher must keep a callback
        // alive while it runs, whatever happens to the ticket.
        first.reset();   // drops the ticket of the load being delivered
        // The inner callback refers only to locals of the test, not to those of the outer
        // callback, which has returned by the time it runs.
        second = fetcher.fetch(server.url(QStringLiteral("/b")), [&](const FetchResult &r2) {
            seen += r2.body;
            second->cancel();   // cancelling a delivered load is harmless
            second.reset();
        });
    });
    ASSERT_TRUE(waitUntil([&] { return seen == "ab"; }));
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
}

TEST(NetworkFetcherTest, CallbackMayDestroyTheFetcher)
{
    LoopbackHttpServer server;
    server.setResponse(QStringLiteral("/a"), ok("a"));
    Response slow = ok("slow");
    slow.delayMs = 2000;   // never answered before the test is done with it
    server.setResponse(QStringLiteral("/slow"), slow);
    // Held by pointer so that a callback can destroy it in the middle of a delivery.
    auto fetcher = std::make_unique<NetworkFetcher>();

    int slowCalls = 0;
    bool destroyed = false;
    fetcher->fetch(server.url(QStringLiteral("/slow")), [&](const FetchResult &) { ++slowCalls; });
    fetcher->fetch(server.url(QStringLiteral("/a")), [&](const FetchResult &) {
        // Ends the fetcher while it is still calling this function and while the slow load is
        // open. The fetcher may not touch its own members once the callback returns.
        fetcher.reset();
        destroyed = true;
    });
    ASSERT_TRUE(waitUntil([&] { return destroyed; }));
    // The slow answer is due only after 2000 ms, so a call within these 600 ms could come only
    // from the aborted load, which must stay silent.
    settle(600ms);
    EXPECT_EQ(slowCalls, 0);
}

// ---------------------------------------------------------------------------
// Concurrency

TEST(NetworkFetcherTest, AtMostPerHostLoadsInFlightForOneHost)
{
    LoopbackHttpServer server;
    ArrivalLog log;
    // Answers whatever path is asked, so the six loads can have paths of their own and be counted
    // one by one.
    server.setFallback([&](const QString &) { return log.record(400, QStringLiteral("a")); });
    NetworkFetcher::Limits limits;
    // Six loads, two at a time, of 400 ms each: three rounds, about 1.2 s in all.
    limits.perHost = 2;
    NetworkFetcher fetcher(limits);

    int done = 0;
    int failed = 0;
    std::vector<std::shared_ptr<FetchTicket>> tickets;
    for (int i = 0; i < 6; ++i) {
        tickets.push_back(fetcher.fetch(server.url(QStringLiteral("/slow/%1").arg(i)), [&](const FetchResult &r) {
            ++done;
            if (!r.ok)
                ++failed;
        }));
    }
    ASSERT_TRUE(waitUntil([&] { return done == 6; }, 30s));
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(server.totalRequests(), 6);
    EXPECT_EQ(log.size(), 6);
    // Counted by the server: it never holds more than two of them at once.
    EXPECT_EQ(server.peakInFlight(), 2);
    EXPECT_EQ(log.peak(), 2);   // the bound, and it was used
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(server.requestCount(QStringLiteral("/slow/%1").arg(i)), 1);
}

TEST(NetworkFetcherTest, AtMostInAllLoadsInFlightOverHosts)
{
    LoopbackHttpServer first;
    LoopbackHttpServer second;   // another port: another host for the bound
    ArrivalLog log;
    first.setFallback([&](const QString &) { return log.record(400, QStringLiteral("first")); });
    second.setFallback([&](const QString &) { return log.record(400, QStringLiteral("second")); });
    NetworkFetcher::Limits limits;
    // Two hosts with two loads each would make 4, so the overall bound of 3 is the one that bites.
    limits.perHost = 2;
    limits.inAll = 3;
    NetworkFetcher fetcher(limits);

    int done = 0;
    for (int i = 0; i < 4; ++i) {
        // A success adds 1 and a failure 100, so the wait ends early on a failure and the exact
        // check below still notices it: seven successes and one failure give 107, not 8. The
        // returned ticket is dropped at once, which does not cancel the load.
        fetcher.fetch(first.url(QStringLiteral("/f/%1").arg(i)), [&](const FetchResult &r) { done += r.ok ? 1 : 100; });
        fetcher.fetch(second.url(QStringLiteral("/s/%1").arg(i)), [&](const FetchResult &r) { done += r.ok ? 1 : 100; });
    }
    ASSERT_TRUE(waitUntil([&] { return done >= 8; }, 30s));
    EXPECT_EQ(done, 8);
    // An upper bound only, because the three slots may be shared out in different ways between the
    // hosts. The total must reach 3 exactly.
    EXPECT_LE(log.peak(QStringLiteral("first")), 2);
    EXPECT_LE(log.peak(QStringLiteral("second")), 2);
    EXPECT_EQ(log.peak(), 3);
}

TEST(NetworkFetcherTest, SaturatedHostDoesNotHoldUpAnother)
{
    LoopbackHttpServer busy;
    LoopbackHttpServer idle;
    Response slow = ok("slow");
    slow.delayMs = 20000;   // far longer than the test: only cancelled
    busy.setFallback([&](const QString &) { return slow; });
    idle.setResponse(QStringLiteral("/quick"), ok("quick"));
    NetworkFetcher::Limits limits;
    // One slot per host: the first load takes the busy host's slot and the other two queue behind
    // it.
    limits.perHost = 1;
    auto fetcher = std::make_unique<NetworkFetcher>(limits);

    int busyCalls = 0;
    for (int i = 0; i < 3; ++i)
        fetcher->fetch(busy.url(QStringLiteral("/b/%1").arg(i)), [&](const FetchResult &) { ++busyCalls; });
    std::optional<FetchResult> quick;
    fetcher->fetch(idle.url(QStringLiteral("/quick")), [&](const FetchResult &r) { quick = r; });

    // The quick load was asked last, so it can only finish if loads waiting for another host are
    // passed over.
    ASSERT_TRUE(waitUntil([&] { return quick.has_value(); }));
    EXPECT_TRUE(quick->ok);
    EXPECT_EQ(busy.totalRequests(), 1);   // the other two still wait for the busy host
    fetcher.reset();                      // aborts the rest without callbacks
    settle(200ms);
    EXPECT_EQ(busyCalls, 0);
}

// ---------------------------------------------------------------------------
// Cancelling

TEST(NetworkFetcherTest, CancelPreventsTheCallback)
{
    // Cancels loads in four states: running, queued behind the running one, and two whose delivery
    // is already posted, a local file and a refused scheme.
    LoopbackHttpServer server;
    Response slow = ok("slow");
    slow.delayMs = 2000;   // long enough that a busy machine still cancels it in flight
    server.setResponse(QStringLiteral("/slow"), slow);
    server.setResponse(QStringLiteral("/queued"), ok("queued"));
    server.setResponse(QStringLiteral("/after"), ok("after"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = writeFile(dir, QStringLiteral("a.xml"), "a");
    NetworkFetcher::Limits limits;
    // With a single slot the second load has to wait as long as the first one runs.
    limits.perHost = 1;
    NetworkFetcher fetcher(limits);

    int cancelledCalls = 0;
    auto running = fetcher.fetch(server.url(QStringLiteral("/slow")), [&](const FetchResult &) { ++cancelledCalls; });
    auto queued = fetcher.fetch(server.url(QStringLiteral("/queued")), [&](const FetchResult &) { ++cancelledCalls; });
    // Loads that need no network are delivered on the next turn of the event loop:
    // cancel them before it comes.
    auto local = fetcher.fetch(file, [&](const FetchResult &) { ++cancelledCalls; });
    auto unsupported = fetcher.fetch(QStringLiteral("ftp://x/y"), [&](const FetchResult &) { ++cancelledCalls; });
    local->cancel();
    unsupported->cancel();
    // Makes sure the slow load has reached the server, so the cancel below hits a running load and
    // not one still waiting to start.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(QStringLiteral("/slow")) == 1; }));
    // The queued load first: cancelling the running one frees its slot at once.
    queued->cancel();
    // If this came before the queued load was cancelled, that load could take the freed slot and
    // be sent.
    running->cancel();
    running->cancel();   // twice is harmless

    // The slot of the cancelled load is free again: the next one runs.
    const FetchResult after = fetchAndWait(fetcher, server.url(QStringLiteral("/after")));
    EXPECT_TRUE(after.ok);
    settle(500ms);   // room for any stray delivery
    EXPECT_EQ(cancelledCalls, 0);
    // The queued load was cancelled before its turn, so its request must never have gone out.
    EXPECT_EQ(server.requestCount(QStringLiteral("/queued")), 0);
}

TEST(NetworkFetcherTest, CancelFreesTheSlotOfARunningLoad)
{
    LoopbackHttpServer server;
    Response stuck = ok("stuck");
    stuck.delayMs = 60000;   // never answered within the test
    server.setResponse(QStringLiteral("/stuck"), stuck);
    server.setResponse(QStringLiteral("/next"), ok("next"));
    NetworkFetcher::Limits limits;
    // Both bounds are 1, so the next load can start only when the stuck one gives back its host
    // slot and its overall slot.
    limits.perHost = 1;
    limits.inAll = 1;
    NetworkFetcher fetcher(limits);

    bool stuckCalled = false;
    auto ticket = fetcher.fetch(server.url(QStringLiteral("/stuck")), [&](const FetchResult &) { stuckCalled = true; });
    std::optional<FetchResult> next;
    fetcher.fetch(server.url(QStringLiteral("/next")), [&](const FetchResult &r) { next = r; });
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(QStringLiteral("/stuck")) == 1; }));
    // The stuck load holds the only slot, so the other request must still be waiting here.
    EXPECT_EQ(server.requestCount(QStringLiteral("/next")), 0);
    ticket->cancel();
    ASSERT_TRUE(waitUntil([&] { return next.has_value(); }));
    EXPECT_TRUE(next->ok);
    EXPECT_FALSE(stuckCalled);
}

TEST(NetworkFetcherTest, DestroyingTheFetcherCallsNoCallback)
{
    LoopbackHttpServer server;
    Response slow = ok("slow");
    slow.delayMs = 2000;   // never answered before the test is done with it
    server.setFallback([&](const QString &) { return slow; });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = writeFile(dir, QStringLiteral("a.xml"), "a");
    NetworkFetcher::Limits limits;
    // Two of the five loads run and three queue; with the local file added below, the fetcher is
    // destroyed with loads in three different states.
    limits.perHost = 2;
    auto fetcher = std::make_unique<NetworkFetcher>(limits);

    int calls = 0;
    std::vector<std::shared_ptr<FetchTicket>> tickets;
    for (int i = 0; i < 5; ++i)
        tickets.push_back(fetcher->fetch(server.url(QStringLiteral("/s/%1").arg(i)), [&](const FetchResult &) { ++calls; }));
    // Waits until both slots are taken, so there really are loads in flight when the fetcher goes.
    ASSERT_TRUE(waitUntil([&] { return server.totalRequests() == 2; }));
    // Posted for the next turn of the event loop, which comes after the fetcher is gone.
    tickets.push_back(fetcher->fetch(file, [&](const FetchResult &) { ++calls; }));
    fetcher.reset();
    settle(600ms);
    EXPECT_EQ(calls, 0);
    for (const auto &ticket : tickets)
        ticket->cancel();   // tickets outliving the fetcher are harmless
}

// A body of exactly the limit is within it, by every road it can come.
TEST(NetworkFetcherTest, ABodyOfExactlyTheLimitLoads)
{
    // The oversize cases show that more than 4096 bytes fails; this is the other side of the edge,
    // where a comparison off by one would refuse the load.
    constexpr qint64 kLimit = 4096;
    LoopbackHttpServer server;
    Response announced = ok(QByteArray(kLimit, 'a'));
    server.setResponse(QStringLiteral("/announced"), announced);
    Response streamed = ok(QByteArray(kLimit, 'b'));
    streamed.omitLength = true;
    server.setResponse(QStringLiteral("/streamed"), streamed);
    // The limit applies to the unpacked size, so here the body counts as exactly 4096 bytes
    // however short the packed form is.
    Response packed = ok(QByteArray(kLimit, 'c'));
    packed.gzip = true;
    server.setResponse(QStringLiteral("/packed"), packed);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("feed.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(kLimit, 'd'));
    // The QFile lives on to the end of the test, so it is closed by hand; otherwise its bytes
    // could still sit in the buffer when the fetcher reads the file.
    file.close();

    NetworkFetcher::Limits limits;
    limits.maxBytes = kLimit;
    NetworkFetcher fetcher(limits);
    for (const QString &address : {server.url(QStringLiteral("/announced")), server.url(QStringLiteral("/streamed")),
                                   server.url(QStringLiteral("/packed")), file.fileName()}) {
        const FetchResult result = fetchAndWait(fetcher, address);
        EXPECT_TRUE(result.ok) << address.toStdString() << ": " << result.error.toStdString();
        EXPECT_EQ(result.body.size(), kLimit) << address.toStdString();
    }
}

} // namespace
} // namespace hyt

namespace hyt {

using test::tlsFixture;
using test::TrustedTestAuthority;

TEST(NetworkFetcherTest, ARefusedCertificateSaysWhyAndATrustedOneLoads)
{
    // Without TLS support the test fails instead of being skipped.
    ASSERT_TRUE(QSslSocket::supportsSsl());
    const TrustedTestAuthority authority;
    // The first three certificates must each be refused for a reason of its own; the last must
    // load, which shows that the refusals are not due to the set-up.
    const struct {
        const char *certificate;
        const char *key;
        QSslError::SslError reason;   // NoError: it loads
    } cases[] = {
        {"selfsigned.pem", "selfsigned.key", QSslError::SelfSignedCertificate},
        {"expired.pem", "leaf.key", QSslError::CertificateExpired},
        {"wronghost.pem", "leaf.key", QSslError::HostNameMismatch},
        {"trusted.pem", "leaf.key", QSslError::NoError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.certificate);
        // A new server and fetcher for each certificate, so no connection is carried over and the
        // request count starts from zero.
        LoopbackHttpServer server(LoopbackHttpServer::Tls{tlsFixture(c.certificate), tlsFixture(c.key)});
        server.setResponse(QStringLiteral("/feed"), ok("<rss/>"));
        NetworkFetcher fetcher;
        const FetchResult result = fetchAndWait(fetcher, server.url(QStringLiteral("/feed")));
        if (c.reason == QSslError::NoError) {
            EXPECT_TRUE(result.ok) << result.error.toStdString();
            EXPECT_EQ(result.body, QByteArray("<rss/>"));
            continue;
        }
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.body.isEmpty());
        EXPECT_EQ(result.failure.kind, FetchFailure::Kind::BadCertificate) << ::testing::PrintToString(result.failure);
        // The kind alone would not tell an expired certificate from one for another host, so the
        // exact reason is compared as well.
        EXPECT_EQ(result.failure.certificateError, c.reason) << ::testing::PrintToString(result.failure);
        // Nothing was asked of a server the fetcher does not trust.
        EXPECT_EQ(server.totalRequests(), 0);
    }
}

} // namespace hyt
