#pragma once

#include "sync/SyncService.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace hyt {

class JsonPoster;
struct FetchResult;

// An account on a Tiny Tiny RSS server, over its JSON API (level 8 or later:
// the level that pages headlines by skip and since_id together).
//
// - The server address is the program's own (http://host/tt-rss); calls go
//   to its api/ folder.
// - logIn() checks that the server is one: an answer that is no API
//   envelope (a web page, a 404) is NotThisServer.
// - The session is remembered; a call the server answers NOT_LOGGED_IN logs
//   in once more with the last credentials and is asked again, once.
// - A login refused (WrongLogin, ApiDisabled) is not tried again until
//   logIn() is called with new credentials: every later call fails the same
//   at once, so a wrong password costs one login, not one per call.
// - Pages hold at most 200 headlines, the server's own cap.
// Destroying the service drops the callbacks of calls under way.
class TtRssService final : public SyncService {
public:
    static constexpr int kMinimumApiLevel = 8;
    static constexpr int kPageCap = 200;

    explicit TtRssService(JsonPoster &poster);
    ~TtRssService() override;

    void logIn(const SyncAccount &account, const QString &password, Done done) override;
    void feeds(FeedsDone done) override;
    void subscribe(const QString &address, SubscribeDone done) override;
    void unsubscribe(qint64 feedId, Done done) override;
    void headlinesSince(qint64 sinceId, int skip, int limit, HeadlinesDone done) override;
    void markRead(const QList<qint64> &headlineIds, Done done) override;

    // The API's address for a server address: its api/ folder.
    static QUrl apiAddress(const QString &serverAddress);

private:
    using Answer = std::function<void(const QJsonValue &content, const SyncFailure &)>;

    void call(const QString &op, QJsonObject params, Answer answer);
    void send(const QString &op, const QJsonObject &params, bool mayLogInAgain, Answer answer);
    void logInAgain(std::function<void(const SyncFailure &)> then);
    void askLevel(const QString &sid, Done done);
    SyncFailure readAnswer(const FetchResult &result, QJsonValue *content) const;

    JsonPoster &m_poster;
    SyncAccount m_account;
    QString m_password;
    QString m_sid;
    // Why the last login failed, kept until new credentials come.
    SyncFailure m_refused;
    // The login under way, and who waits for it; a logIn() with new
    // credentials leaves an older one to answer only its own waiters.
    struct LoginAttempt {
        std::vector<std::function<void(const SyncFailure &)>> waiting;
    };
    std::shared_ptr<LoginAttempt> m_login;
    // Callbacks hold it weakly: gone with the service, they do nothing.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace hyt
