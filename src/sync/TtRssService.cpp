/*
 * Talks to a Tiny Tiny RSS server by posting one JSON object per call and turning each answer into
 * plain values or a SyncFailure. A public method builds its parameters and hands them to call(),
 * which makes sure there is a session and passes them to send(); send() posts, has readAnswer()
 * judge the result, and gives the content to the lambda that decodes it. The session id, the kept
 * refusal and the login under way are shared by all calls, so calls made during a login wait for
 * that one instead of starting their own. Results reach the callbacks from the poster or the event
 * loop, and are dropped once the service is gone.
 */
#include "sync/TtRssService.h"

#include "platform/FetchResult.h"
#include "platform/JsonPoster.h"
#include "sync/SyncJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSslError>
#include <QStringList>
#include <QTimer>

#include <utility>

namespace hyt {

namespace {

using Kind = SyncFailure::Kind;

SyncFailure failure(Kind kind, const QString &detail = QString())
{
    return {kind, detail};
}

// Sorts a request that brought no usable answer by what the user can do about it. An oversized
// answer counts as Malformed because the server was reached. By status, 503 gives Unreachable and
// 404 gives NotThisServer.
SyncFailure transportFailure(const FetchResult &result)
{
    switch (result.failure.kind) {
    case FetchFailure::Kind::TimedOut:
        return failure(Kind::TimedOut, result.error);
    case FetchFailure::Kind::TooLarge:
        return failure(Kind::Malformed, QStringLiteral("answer over the size limit"));
    case FetchFailure::Kind::BadCertificate:
        return failure(Kind::UntrustedCertificate, QSslError(result.failure.certificateError).errorString());
    case FetchFailure::Kind::HttpStatus:
        // A server error may pass; a page that is not there means no API here.
        return failure(result.httpStatus >= 500 ? Kind::Unreachable : Kind::NotThisServer,
                       QStringLiteral("HTTP status ") + QString::number(result.httpStatus));
    default:
        return failure(Kind::Unreachable, result.error);
    }
}

// The server's word for a refusal, as a failure.
SyncFailure refusal(const QString &error)
{
    if (error == QLatin1String("LOGIN_ERROR"))
        return failure(Kind::WrongLogin, error);
    if (error == QLatin1String("API_DISABLED"))
        return failure(Kind::ApiDisabled, error);
    // The server's code is kept as the detail: send() recognises an expired session by Refused
    // together with the detail NOT_LOGGED_IN, so changing this text would stop the repeated login.
    return failure(Kind::Refused, error);
}

// The refusals that logInAgain() keeps in m_refused. A timeout or an unreachable server is not
// among them, so the next call may try to log in again.
bool isLoginRefusal(const SyncFailure &why)
{
    return why.kind == Kind::WrongLogin || why.kind == Kind::ApiDisabled;
}

// A missing or unusable value gives an empty string, so only the fields checked separately, such
// as ids, can make an answer fail.
QString textOf(const QJsonObject &object, const char *key)
{
    return SyncJson::text(object.value(QLatin1String(key))).value_or(QString());
}

// Only the id is required; nothing is returned without it, and the caller then fails the whole
// page. The other fields fall back to defaults.
std::optional<Headline> headlineOf(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const std::optional<qint64> id = SyncJson::integer(object.value(QLatin1String("id")));
    if (!value.isObject() || !id)
        return std::nullopt;
    Headline headline;
    headline.id = *id;
    headline.feedId = SyncJson::integer(object.value(QLatin1String("feed_id"))).value_or(0);
    headline.title = textOf(object, "title");
    headline.link = textOf(object, "link");
    headline.author = textOf(object, "author");
    // The server sends seconds since 1970; they are read as UTC, so the local time zone does not
    // shift them.
    if (const std::optional<qint64> updated = SyncJson::integer(object.value(QLatin1String("updated"))))
        headline.updated = QDateTime::fromSecsSinceEpoch(*updated, Qt::UTC);
    // Without a usable flag the headline counts as unread, so it is not hidden as read by mistake.
    headline.unread = SyncJson::flag(object.value(QLatin1String("unread"))).value_or(true);
    return headline;
}

// Calls the callback from the event loop, as every answer comes.
void later(const std::weak_ptr<int> &alive, std::function<void()> call)
{
    // The weak pointer is checked when the timer fires, since the service may have been destroyed
    // between the request and this turn of the event loop.
    QTimer::singleShot(0, [alive, call = std::move(call)] {
        if (!alive.expired())
            call();
    });
}

} // namespace

TtRssService::TtRssService(JsonPoster &poster) : m_poster(poster) {}

TtRssService::~TtRssService() = default;

QUrl TtRssService::apiAddress(const QString &serverAddress)
{
    QUrl url(serverAddress.trimmed(), QUrl::TolerantMode);
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("api/"));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

// Everything tied to the old credentials is cleared before the new login starts. Dropping m_login
// matters most: otherwise logInAgain() would join the older attempt, which was sent with the old
// credentials, and its session would be stored as the new one.
void TtRssService::logIn(const SyncAccount &account, const QString &password, Done done)
{
    m_account = account;
    m_password = password;
    m_sid.clear();
    m_refused = {};
    m_login.reset();
    logInAgain(std::move(done));
}

// Logs in with the stored credentials, or joins the login under way. Three calls made without a
// session thus cause one login request, and all three go on when it ends.
void TtRssService::logInAgain(std::function<void(const SyncFailure &)> then)
{
    if (m_login) {
        m_login->waiting.push_back(std::move(then));
        return;
    }
    const auto attempt = m_login = std::make_shared<LoginAttempt>();
    attempt->waiting.push_back(std::move(then));
    const auto finish = [this, attempt](const SyncFailure &why, const QString &sid) {
        // An attempt replaced by a newer logIn() must not touch the session or the refusal, which
        // belong to the new credentials by then; it still answers its waiters.
        if (m_login == attempt) {
            // The state is settled before the waiters run: they send with m_sid, and one that
            // needs another login must start a new attempt, not join this finished one.
            m_login.reset();
            m_sid = why.failed() ? QString() : sid;
            if (isLoginRefusal(why))
                m_refused = why;
        }
        // The list is moved out first, so each waiter is called once and the loop does not depend
        // on what the callbacks do to the attempt.
        for (auto &waiting : std::exchange(attempt->waiting, {}))
            waiting(why);
    };
    const QJsonObject params{{QStringLiteral("user"), m_account.userName}, {QStringLiteral("password"), m_password}};
    // Sent without permission to log in again, since a login that triggered another could go round
    // without end.
    send(QStringLiteral("login"), params, false, [this, finish](const QJsonValue &content, const SyncFailure &why) {
        if (why.failed())
            return finish(why, {});
        const QJsonObject object = content.toObject();
        const std::optional<QString> sid = SyncJson::text(object.value(QLatin1String("session_id")));
        if (!sid || sid->isEmpty())
            return finish(failure(Kind::Malformed, QStringLiteral("login gave no session")), {});
        // A login answer may lack the level; then it is asked for separately, and the session is
        // stored only after that answer is good. A level of 7 fails as NotThisServer, which is not
        // kept as a refusal.
        const std::optional<qint64> level = SyncJson::integer(object.value(QLatin1String("api_level")));
        if (!level)
            return askLevel(*sid, [finish, sid = *sid](const SyncFailure &asked) { finish(asked, sid); });
        if (*level < kMinimumApiLevel)
            return finish(failure(Kind::NotThisServer, QStringLiteral("API level ") + QString::number(*level)), {});
        finish({}, *sid);
    });
}

void TtRssService::askLevel(const QString &sid, Done done)
{
    // The session is passed explicitly because m_sid is not set until the login has finished;
    // send() leaves a sid that is already there alone.
    send(QStringLiteral("getApiLevel"), {{QStringLiteral("sid"), sid}}, false, [done](const QJsonValue &content, const SyncFailure &why) {
        if (why.failed())
            return done(why);
        const std::optional<qint64> level = SyncJson::integer(content.toObject().value(QLatin1String("level")));
        if (!level)
            return done(failure(Kind::Malformed, QStringLiteral("no API level")));
        if (*level < kMinimumApiLevel)
            return done(failure(Kind::NotThisServer, QStringLiteral("API level ") + QString::number(*level)));
        done({});
    });
}

// The way in for every operation but the login itself. A kept refusal or a missing account is
// answered without a request, though still from the event loop, so the caller's callback does not
// run inside its own call.
void TtRssService::call(const QString &op, QJsonObject params, Answer answer)
{
    if (m_refused.failed() || m_account.serverAddress.isEmpty()) {
        const SyncFailure why = m_refused.failed() ? m_refused : failure(Kind::WrongLogin, QStringLiteral("no account"));
        later(m_alive, [answer, why] { answer({}, why); });
        return;
    }
    // A remembered session may have expired, so this request may log in and be asked again. After
    // a fresh login below it may not: a second NOT_LOGGED_IN is reported to the caller.
    if (!m_sid.isEmpty()) {
        send(op, params, true, std::move(answer));
        return;
    }
    logInAgain([this, op, params, answer](const SyncFailure &why) {
        if (why.failed())
            return answer({}, why);
        send(op, params, false, answer);
    });
}

// Posts one operation and judges its answer. With mayLogInAgain set, a lost session is renewed and
// the request repeated with the flag off, which limits it to one repeat.
void TtRssService::send(const QString &op, const QJsonObject &params, bool mayLogInAgain, Answer answer)
{
    QJsonObject body = params;
    body.insert(QStringLiteral("op"), op);
    if (op != QLatin1String("login") && !body.contains(QLatin1String("sid")))
        body.insert(QStringLiteral("sid"), m_sid);
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const std::weak_ptr<int> alive = m_alive;
    // The session this request used, for comparing when the answer comes. Say two calls go out
    // with session A and both are refused: the first clears A and logs in, getting B; the second
    // then finds B in m_sid and is repeated with it, without another login. If that login is still
    // running, m_sid is empty and the second call joins its waiters.
    const QString sidSent = m_sid;
    m_poster.post(apiAddress(m_account.serverAddress), json,
                  [this, alive, op, params, mayLogInAgain, answer, sidSent](const FetchResult &result) {
        // This check comes before any use of a member, as the answer can arrive after the service
        // was destroyed.
        if (alive.expired())
            return;
        QJsonValue content;
        const SyncFailure why = readAnswer(result, &content);
        if (why.kind == Kind::Refused && why.detail == QLatin1String("NOT_LOGGED_IN") && mayLogInAgain) {
            // Only the session that was refused is dropped: another call may have renewed it.
            if (m_sid == sidSent)
                m_sid.clear();
            const auto retry = [this, op, params, answer](const SyncFailure &loggedIn) {
                if (loggedIn.failed())
                    return answer({}, loggedIn);
                send(op, params, false, answer);
            };
            if (m_sid.isEmpty())
                logInAgain(retry);
            else
                retry({});
            return;
        }
        answer(content, why);
    });
}

// Checks from the outside in: transport, JSON, envelope, status. The content is filled in only
// once the status has been read, and stays as the caller made it on earlier failures.
SyncFailure TtRssService::readAnswer(const FetchResult &result, QJsonValue *content) const
{
    if (!result.ok)
        return transportFailure(result);
    QString error;
    const std::optional<QJsonValue> document = SyncJson::parse(result.body, &error);
    // A web page in place of an answer means a wrong address, while damaged JSON means the right
    // kind of server with a bad answer.
    if (!document)
        return SyncJson::looksLikeJson(result.body) ? failure(Kind::Malformed, error)
                                                    : failure(Kind::NotThisServer, QStringLiteral("no JSON answer"));
    const QJsonObject envelope = document->toObject();
    if (!envelope.contains(QLatin1String("status")) || !envelope.contains(QLatin1String("content")))
        return failure(Kind::NotThisServer, QStringLiteral("no API answer"));
    const std::optional<qint64> status = SyncJson::integer(envelope.value(QLatin1String("status")));
    if (!status)
        return failure(Kind::Malformed, QStringLiteral("status is no number"));
    *content = envelope.value(QLatin1String("content"));
    // Zero is success. Otherwise the content may carry an error code, which refusal() sorts;
    // without one the status number is the detail.
    if (*status == 0)
        return {};
    const std::optional<QString> code = SyncJson::text(content->toObject().value(QLatin1String("error")));
    return code ? refusal(*code) : failure(Kind::Refused, QStringLiteral("status ") + QString::number(*status));
}

void TtRssService::feeds(FeedsDone done)
{
    const QJsonObject params{{QStringLiteral("cat_id"), -3}};
    call(QStringLiteral("getFeeds"), params, [done](const QJsonValue &content, const SyncFailure &why) {
        if (why.failed())
            return done({}, why);
        if (!content.isArray())
            return done({}, failure(Kind::Malformed, QStringLiteral("feeds are no list")));
        QList<ServerFeed> feeds;
        for (const QJsonValue &value : content.toArray()) {
            const QJsonObject object = value.toObject();
            const std::optional<qint64> id = SyncJson::integer(object.value(QLatin1String("id")));
            // One entry without an id fails the whole list: a shortened list could pass for a
            // source deleted on the server.
            if (!id)
                return done({}, failure(Kind::Malformed, QStringLiteral("a feed without an id")));
            // Below one are the server's own views (starred, fresh, …), not subscriptions.
            if (*id > 0)
                feeds.append({*id, textOf(object, "title"), textOf(object, "feed_url")});
        }
        done(feeds, {});
    });
}

void TtRssService::subscribe(const QString &address, SubscribeDone done)
{
    const QJsonObject params{{QStringLiteral("feed_url"), address}, {QStringLiteral("category_id"), 0}};
    call(QStringLiteral("subscribeToFeed"), params, [done](const QJsonValue &content, const SyncFailure &why) {
        if (why.failed())
            return done(0, why);
        // This status is an object inside the content and tells how the subscription went; the
        // envelope's own status was already checked by readAnswer().
        const QJsonObject status = content.toObject().value(QLatin1String("status")).toObject();
        const std::optional<qint64> code = SyncJson::integer(status.value(QLatin1String("code")));
        if (!code)
            return done(0, failure(Kind::Malformed, QStringLiteral("no subscription status")));
        // 0: subscribed already, 1: added; the rest say why not.
        if (*code != 0 && *code != 1) {
            QString detail = QStringLiteral("subscription status ") + QString::number(*code);
            if (const QString message = textOf(status, "message"); !message.isEmpty())
                detail += QStringLiteral(": ") + message;
            return done(0, failure(Kind::Refused, detail));
        }
        // Being subscribed already succeeds like a new subscription, but either way the caller
        // needs the id, so its absence is a failure.
        const std::optional<qint64> feedId = SyncJson::integer(status.value(QLatin1String("feed_id")));
        if (!feedId)
            return done(0, failure(Kind::Malformed, QStringLiteral("subscribed without a feed id")));
        done(*feedId, {});
    });
}

void TtRssService::unsubscribe(qint64 feedId, Done done)
{
    const QJsonObject params{{QStringLiteral("feed_id"), feedId}};
    call(QStringLiteral("unsubscribeFeed"), params, [done](const QJsonValue &, const SyncFailure &why) { done(why); });
}

void TtRssService::headlinesSince(qint64 sinceId, int skip, int limit, HeadlinesDone done)
{
    // A limit of 0 or less asks for a full page: 0 and 500 both become 200, while 50 stays 50. The
    // callback compares with this number, not with the caller's limit.
    const int asked = limit <= 0 ? kPageCap : std::min(limit, kPageCap);
    const QJsonObject params{
        {QStringLiteral("feed_id"), -4},   // every feed
        {QStringLiteral("view_mode"), QStringLiteral("all_articles")},
        {QStringLiteral("since_id"), sinceId},
        {QStringLiteral("skip"), std::max(0, skip)},
        {QStringLiteral("limit"), asked},
        {QStringLiteral("show_content"), false},
        {QStringLiteral("show_excerpt"), false},
    };
    call(QStringLiteral("getHeadlines"), params, [done, asked](const QJsonValue &content, const SyncFailure &why) {
        if (why.failed())
            return done({}, false, why);
        if (!content.isArray())
            return done({}, false, failure(Kind::Malformed, QStringLiteral("headlines are no list")));
        const QJsonArray array = content.toArray();
        QList<Headline> page;
        page.reserve(array.size());
        for (const QJsonValue &value : array) {
            const std::optional<Headline> headline = headlineOf(value);
            // Failing the page keeps the caller from counting past a headline it did not get.
            if (!headline)
                return done({}, false, failure(Kind::Malformed, QStringLiteral("a headline without an id")));
            page.append(*headline);
        }
        // A full page means more may follow: 200 of 200 gives true, 137 gives false. When the
        // total is an exact multiple, one further, empty page ends the walk.
        done(page, array.size() >= asked, {});
    });
}

void TtRssService::markRead(const QList<qint64> &headlineIds, Done done)
{
    // Nothing to mark succeeds without a request, but still answers from the event loop like other
    // calls.
    if (headlineIds.isEmpty()) {
        later(m_alive, [done] { done({}); });
        return;
    }
    // All ids travel in one request as comma-separated text, such as "3,7,12", so the marks
    // succeed or fail together for the caller.
    QStringList ids;
    ids.reserve(headlineIds.size());
    for (const qint64 id : headlineIds)
        ids.append(QString::number(id));
    const QJsonObject params{
        {QStringLiteral("article_ids"), ids.join(QLatin1Char(','))},
        {QStringLiteral("mode"), 0},    // off
        {QStringLiteral("field"), 2},   // unread
    };
    call(QStringLiteral("updateArticle"), params, [done](const QJsonValue &, const SyncFailure &why) { done(why); });
}

} // namespace hyt
