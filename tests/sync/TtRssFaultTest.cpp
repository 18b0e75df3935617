/*
 * Runs the Tiny Tiny RSS client against a scripted server on loopback and checks which kind of
 * failure each bad answer becomes. A test sets the answer for an operation, calls the service
 * through the waiting helpers and compares the kind; counts of the requests show when the client
 * asked again or kept quiet. The fetcher's short timeout applies to the whole fixture, so scripted
 * delays have to be chosen against it. Two tests leave the scripted server aside, for a
 * self-signed certificate and for a port where nobody listens.
 */
#include "platform/NetworkFetcher.h"
#include "support/LoopbackHttpServer.h"
#include "support/TrustedTestAuthority.h"
#include "sync/SyncCalls.h"
#include "sync/TtRssService.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSslError>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <map>

using namespace std::chrono_literals;

namespace hyt {
namespace {

using test::LoopbackHttpServer;
using Response = LoopbackHttpServer::Response;
using Kind = SyncFailure::Kind;

Response json(const QByteArray &body)
{
    Response r;
    r.body = body;
    r.headers = {{"Content-Type", "text/json"}};
    return r;
}

Response status(int code, const QByteArray &body)
{
    Response r;
    r.status = code;
    r.body = body;
    return r;
}

// A login that succeeds and states its API level, so the client has no need to ask for the level.
const QByteArray kLoggedIn = R"({"seq":0,"status":0,"content":{"session_id":"s1","api_level":15}})";

// A server on loopback that answers the API's operations as a test tells it,
// and counts what it was asked.
class ScriptedApi {
public:
    ScriptedApi()
    {
        // Runs for each request. The operation is read from the JSON body, as all operations share
        // one path.
        m_server.setHandler([this](const QString &path, const QByteArray &body) {
            const QJsonObject request = QJsonDocument::fromJson(body).object();
            const QString op = request.value(QLatin1String("op")).toString();
            // Guards the answers and the counts, which the handler shares with answer() and
            // asked().
            QMutexLocker lock(&m_mutex);
            // Counted before the path is checked, so a request to a wrong path counts too.
            ++m_asked[op];
            if (path != QLatin1String("/api/"))
                return status(404, "not found");
            // Refused a moment later than others are answered.
            if (op == QLatin1String("login") && request.value(QLatin1String("password")) == QLatin1String("wrong")) {
                // Comes before the lookup of scripted answers, so the password "wrong" is refused
                // whatever a test has set for login.
                Response refused = json(R"({"seq":0,"status":1,"content":{"error":"LOGIN_ERROR"}})");
                // Long enough for a second login to be asked for meanwhile, yet under the
                // fixture's 600 ms timeout; a longer delay would turn WrongLogin into TimedOut.
                refused.delayMs = 300;
                return refused;
            }
            // An operation without a scripted answer gets an API error, not silence, so a
            // forgotten answer() shows as a refusal and not as a timeout.
            const auto it = m_answers.find(op);
            return it != m_answers.end() ? it->second : json(R"({"seq":0,"status":1,"content":{"error":"UNKNOWN_METHOD"}})");
        });
        // Login works from the start; a test that needs another answer replaces this one.
        answer(QStringLiteral("login"), json(kLoggedIn));
    }

    // Replaces the earlier answer for the operation and stays in force until the next call,
    // however often the client asks.
    void answer(const QString &op, const Response &response)
    {
        QMutexLocker lock(&m_mutex);
        m_answers[op] = response;
    }
    // Uses find() because operator[] is not available on a const map and would add an entry; an
    // operation never asked for gives 0.
    int asked(const QString &op) const
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_asked.find(op);
        return it == m_asked.end() ? 0 : it->second;
    }
    SyncAccount account() const { return {m_server.url(QStringLiteral("/")), QStringLiteral("admin")}; }
    LoopbackHttpServer &server() { return m_server; }

private:
    LoopbackHttpServer m_server;
    mutable QMutex m_mutex;
    std::map<QString, Response> m_answers;
    std::map<QString, int> m_asked;
};

class TtRssFaultTest : public ::testing::Test {
protected:
    NetworkFetcher::Limits limits() const
    {
        NetworkFetcher::Limits l;
        // Lies between the 300 ms of a refused login and the 3000 ms of the slow answer.
        l.timeout = 600ms;   // short, for the slow answer
        return l;
    }
    // Members are built in this order, and the service needs the fetcher to exist before it.
    ScriptedApi api;
    NetworkFetcher fetcher{limits()};
    TtRssService service{fetcher};
};

// Whatever the server sends, the client comes back with a kind, never a crash.
TEST_F(TtRssFaultTest, ABadLoginAnswerIsAFailureOfItsKind)
{
    Response html = json("<!DOCTYPE html><html><body>It works!</body></html>");
    html.headers = {{"Content-Type", "text/html"}};
    // 50 * 1024 * 1024 gives 52428800 spaces, sent with their length announced.
    Response huge = json(QByteArray(50 * 1024 * 1024, ' '));
    Response endless = huge;
    // The same body without a length, so the client can learn its size just by counting what
    // arrives.
    endless.omitLength = true;
    Response slow = json(kLoggedIn);
    slow.delayMs = 3000;
    // NotThisServer is for answers that are not this API's or come from too old a level; Malformed
    // is for those that start out like the API's but are cut off, have a wrong type, nest too deep
    // or are too large. A 404 counts as the wrong server, while a 500 counts as an unreachable
    // one.
    const struct {
        const char *name;
        Response answer;
        Kind kind;
    } cases[] = {
        {"html page", html, Kind::NotThisServer},
        {"not found", status(404, "<html>Not Found</html>"), Kind::NotThisServer},
        {"JSON of another kind", json(R"({"ok":true})"), Kind::NotThisServer},
        {"cut-off JSON", json(R"({"seq":0,"status":0,"content":{"session_id":)"), Kind::Malformed},
        {"status no number", json(R"({"seq":0,"status":"ok","content":{}})"), Kind::Malformed},
        {"no session", json(R"({"seq":0,"status":0,"content":{"session_id":[]}})"), Kind::Malformed},
        {"nested past the bound", json("{\"status\":0,\"content\":" + QByteArray(100, '[') + QByteArray(100, ']') + "}"), Kind::Malformed},
        {"an old API", json(R"({"seq":0,"status":0,"content":{"session_id":"s","api_level":"3"}})"), Kind::NotThisServer},
        {"announced 50 MB", huge, Kind::Malformed},
        {"50 MB unannounced", endless, Kind::Malformed},
        {"slower than the bound", slow, Kind::TimedOut},
        {"server error", status(500, "oops"), Kind::Unreachable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same service goes through all the cases, so each one also shows that a failed login
        // does not block the next attempt.
        api.answer(QStringLiteral("login"), c.answer);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(test::logIn(service, api.account(), QStringLiteral("pw")).kind, c.kind);
        // 2500 ms is more than the 600 ms timeout and less than the 3000 ms delay, so a client
        // that sat out the slow answer would fail here.
        EXPECT_LT(clock.elapsed(), 2500);
    }
}

// A login that does not say its level is followed by the question.
TEST_F(TtRssFaultTest, ALevelNotGivenAtLoginIsAskedFor)
{
    api.answer(QStringLiteral("login"), json(R"({"seq":0,"status":0,"content":{"session_id":"s1"}})"));
    // The level is accepted as a string or as a number: "15" is enough, 7 is too old, and an
    // answer without a level cannot be read.
    const struct {
        QByteArray level;
        Kind kind;
    } cases[] = {
        {R"({"seq":0,"status":0,"content":{"level":"15"}})", Kind::None},
        {R"({"seq":0,"status":0,"content":{"level":7}})", Kind::NotThisServer},
        {R"({"seq":0,"status":0,"content":{}})", Kind::Malformed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level.constData());
        api.answer(QStringLiteral("getApiLevel"), json(c.level));
        EXPECT_EQ(test::logIn(service, api.account(), QStringLiteral("pw")).kind, c.kind);
    }
    // One question for each of the three cases: the level is asked for again at each login, not
    // remembered.
    EXPECT_EQ(api.asked(QStringLiteral("getApiLevel")), 3);
}

TEST_F(TtRssFaultTest, NumbersAndFlagsAsStringsAreRead)
{
    api.answer(QStringLiteral("login"), json(R"({"seq":"0","status":"0","content":{"session_id":"s1","api_level":"15"}})"));
    // The first headline has its numbers and its flag as strings, the second as plain JSON values.
    // Both must read the same.
    api.answer(QStringLiteral("getHeadlines"), json(R"({"seq":"0","status":"0","content":[
        {"id":"41","feed_id":"7","title":"标题一","link":"http://feeds.test/1","unread":"false","updated":"1767225600"},
        {"id":42,"feed_id":7,"title":"标题二","link":"http://feeds.test/2","unread":true,"updated":1767225660,"author":"作者"}]})"));
    ASSERT_FALSE(test::logIn(service, api.account(), QStringLiteral("pw")).failed());
    const test::Page page = test::headlines(service, 0, 0, 200);
    ASSERT_FALSE(page.failure.failed()) << page.failure.detail.toStdString();
    ASSERT_EQ(page.headlines.size(), 2);
    EXPECT_EQ(page.headlines[0].id, 41);
    EXPECT_EQ(page.headlines[0].feedId, 7);
    EXPECT_EQ(page.headlines[0].title, QStringLiteral("标题一"));
    // The string "false" has to be read as a word; taking any text that is not empty for true
    // would fail here.
    EXPECT_FALSE(page.headlines[0].unread);
    // The time is counted in seconds and compared in UTC, so the machine's time zone plays no
    // part.
    EXPECT_EQ(page.headlines[0].updated, QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC));
    EXPECT_TRUE(page.headlines[1].unread);
    EXPECT_EQ(page.headlines[1].author, QStringLiteral("作者"));
    // Two headlines came for a limit of 200, so no further page is expected.
    EXPECT_FALSE(page.more);
}

TEST_F(TtRssFaultTest, ABadHeadlinesAnswerIsMalformedOrRefused)
{
    // One bad headline spoils the whole page, even when the one before it is good. Ids are not
    // bent into shape: "1a" is not read as 1, and 1.5 is not rounded.
    const struct {
        const char *name;
        QByteArray answer;
        Kind kind;
    } cases[] = {
        {"content no list", R"({"seq":0,"status":0,"content":{"id":1}})", Kind::Malformed},
        {"a headline without id", R"({"seq":0,"status":0,"content":[{"id":1},{"title":"x"}]})", Kind::Malformed},
        {"an id that is no number", R"({"seq":0,"status":0,"content":[{"id":"1a"}]})", Kind::Malformed},
        {"a fractional id", R"({"seq":0,"status":0,"content":[{"id":1.5}]})", Kind::Malformed},
        {"a refusal", R"({"seq":0,"status":1,"content":{"error":"INCORRECT_USAGE"}})", Kind::Refused},
    };
    // One login serves all the cases, since none of these answers says that the session is gone.
    ASSERT_FALSE(test::logIn(service, api.account(), QStringLiteral("pw")).failed());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        api.answer(QStringLiteral("getHeadlines"), json(c.answer));
        EXPECT_EQ(test::headlines(service, 0, 0, 200).failure.kind, c.kind);
    }
}

// A password the server refuses costs one login, not one for every call after it.
TEST_F(TtRssFaultTest, AWrongPasswordIsTriedOnce)
{
    EXPECT_EQ(test::logIn(service, api.account(), QStringLiteral("wrong")).kind, Kind::WrongLogin);
    // This call and the next two get the kind of the failed login without a request being sent, as
    // the count of 1 below proves.
    EXPECT_EQ(test::feedsOf(service).second.kind, Kind::WrongLogin);
    EXPECT_EQ(test::headlines(service, 0, 0, 200).failure.kind, Kind::WrongLogin);
    EXPECT_EQ(test::markRead(service, {1}).kind, Kind::WrongLogin);
    EXPECT_EQ(api.asked(QStringLiteral("login")), 1);
    // Counts requests of any sort, so it also rules out that an operation was sent without a
    // session.
    EXPECT_EQ(api.server().totalRequests(), 1);
}

// Credentials corrected before the first answer came: the newest win.
TEST_F(TtRssFaultTest, ALaterLoginSupersedesOneUnderWay)
{
    // Needed for the last step: without it getFeeds would be answered with UNKNOWN_METHOD and fail
    // for another reason.
    api.answer(QStringLiteral("getFeeds"), json(R"({"seq":0,"status":0,"content":[]})"));
    std::optional<SyncFailure> first;
    std::optional<SyncFailure> second;
    // Not the waiting helper: the second login has to start before the first has its answer.
    service.logIn(api.account(), QStringLiteral("wrong"), [&](const SyncFailure &why) { first = why; });
    service.logIn(api.account(), QStringLiteral("pw"), [&](const SyncFailure &why) { second = why; });
    // Both callbacks must come. The login that was overtaken still gets its own result and is not
    // dropped.
    ASSERT_TRUE(test::waitUntil([&] { return first && second; }));
    EXPECT_EQ(first->kind, Kind::WrongLogin);
    EXPECT_EQ(second->kind, Kind::None);
    // The refusal of the first login must not spoil the session won by the second.
    EXPECT_FALSE(test::feedsOf(service).second.failed());
    // The two logins made above and no more, so the feeds call went through on the session already
    // there.
    EXPECT_EQ(api.asked(QStringLiteral("login")), 2);
}

// A session the server forgot is renewed once; a server that keeps refusing it is not asked for ever.
TEST_F(TtRssFaultTest, ARefusedSessionIsRenewedOnce)
{
    // Given for every session, so the renewed one is refused as well.
    api.answer(QStringLiteral("getFeeds"), json(R"({"seq":0,"status":1,"content":{"error":"NOT_LOGGED_IN"}})"));
    ASSERT_FALSE(test::logIn(service, api.account(), QStringLiteral("pw")).failed());
    const SyncFailure why = test::feedsOf(service).second;
    // After the second refusal the server's own error is passed on, and not WrongLogin, since both
    // logins succeeded.
    EXPECT_EQ(why.kind, Kind::Refused);
    EXPECT_EQ(why.detail, QStringLiteral("NOT_LOGGED_IN"));
    // The test's login and one renewal make 2. getFeeds is sent, refused, and sent once more after
    // the renewal, which also makes 2.
    EXPECT_EQ(api.asked(QStringLiteral("login")), 2);
    EXPECT_EQ(api.asked(QStringLiteral("getFeeds")), 2);
}

TEST_F(TtRssFaultTest, AnUntrustedCertificateIsRefusedWithItsReason)
{
    LoopbackHttpServer tls(LoopbackHttpServer::Tls{test::tlsFixture("selfsigned.pem"), test::tlsFixture("selfsigned.key")});
    // The login would succeed if the certificate were accepted, so the failure can come from
    // nothing else.
    tls.setResponse(QStringLiteral("/api/"), json(kLoggedIn));
    const SyncFailure why = test::logIn(service, {tls.url(QStringLiteral("/")), QStringLiteral("admin")}, QStringLiteral("pw"));
    EXPECT_EQ(why.kind, Kind::UntrustedCertificate);
    // Compared with Qt's own text for the error, so the check does not depend on its wording.
    EXPECT_EQ(why.detail, QSslError(QSslError::SelfSignedCertificate).errorString());
    // The connection ends before any HTTP request, so the password was never sent.
    EXPECT_EQ(tls.totalRequests(), 0);
}

TEST_F(TtRssFaultTest, ANoServerAddressIsUnreachable)
{
    quint16 closed = 0;
    {
        // Port 0 lets the system choose a free port. The probe closes at the end of the scope,
        // which leaves a port number where nothing listens.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closed = probe.serverPort();
    }
    // Built after the probe is gone; while it still listened, the connection would be accepted and
    // not refused.
    const SyncAccount account{QStringLiteral("http://127.0.0.1:%1/").arg(closed), QStringLiteral("admin")};
    EXPECT_EQ(test::logIn(service, account, QStringLiteral("pw")).kind, Kind::Unreachable);
}

} // namespace
} // namespace hyt
