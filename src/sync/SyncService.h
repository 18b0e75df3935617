#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace hyt {

// The account the reader follows on an aggregator the user runs. The password
// is never part of it: it lives in the system's credential store.
struct SyncAccount {
    QString serverAddress;
    QString userName;
    friend bool operator==(const SyncAccount &, const SyncAccount &) = default;
};

// Why a call to the server did not do what was asked, as data: whoever shows
// it to the user chooses the words.
struct SyncFailure {
    enum class Kind {
        None,
        Unreachable,          // no connection, no such host, a transport error
        TimedOut,
        NotThisServer,        // it answered, but not as this kind of aggregator
        WrongLogin,           // name or password refused
        ApiDisabled,          // the account's API access is switched off
        UntrustedCertificate, // see detail for the reason
        Malformed,            // an answer we could not read (bad JSON, over a bound)
        Refused,              // the server said no to this one request: see detail
    };
    Kind kind = Kind::None;
    // What the server or the transport said, for the user's eyes as plain text.
    QString detail;
    bool failed() const { return kind != Kind::None; }
};

// A feed the account is subscribed to on the server.
struct ServerFeed {
    qint64 id = 0;
    QString title;
    QString address;
};

// An item the server fetched.
struct Headline {
    qint64 id = 0;
    qint64 feedId = 0;
    QString title;
    QString link;
    QString author;
    QDateTime updated;
    bool unread = true;
};

// One service an account can live on. Every call is asynchronous; its callback
// comes once, on the calling thread, from the event loop. A call made before a
// successful logIn, or after the session expired, logs in again once with the
// last credentials before it fails.
class SyncService {
public:
    virtual ~SyncService() = default;

    using Done = std::function<void(const SyncFailure &)>;
    using FeedsDone = std::function<void(const QList<ServerFeed> &, const SyncFailure &)>;
    using SubscribeDone = std::function<void(qint64 feedId, const SyncFailure &)>;
    // `more` is true when the server holds further headlines after this page.
    using HeadlinesDone = std::function<void(const QList<Headline> &, bool more, const SyncFailure &)>;

    virtual void logIn(const SyncAccount &account, const QString &password, Done done) = 0;
    virtual void feeds(FeedsDone done) = 0;
    virtual void subscribe(const QString &address, SubscribeDone done) = 0;
    virtual void unsubscribe(qint64 feedId, Done done) = 0;
    // One page of the headlines of every feed with an id above `sinceId`: at
    // most `limit` (a service may cap it lower), after the first `skip` in the
    // service's own order, which need not be by id. A caller walks the pages
    // with one sinceId, raising skip by each page's size, until `more` is
    // false; only then is the highest id it saw its next sinceId. A page may
    // repeat a headline of the one before when new ones arrived meanwhile.
    virtual void headlinesSince(qint64 sinceId, int skip, int limit, HeadlinesDone done) = 0;
    virtual void markRead(const QList<qint64> &headlineIds, Done done) = 0;
};

} // namespace hyt
