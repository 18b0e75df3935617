#pragma once

#include "sync/SyncService.h"

#include <QList>
#include <QPair>
#include <QTimer>

#include <optional>

namespace hyt::test {

// Answers every log-in with `answer`, from the event loop, and records what
// it was given; every other call fails at once, but for the feeds when
// serverFeeds is set.
class FakeSyncService : public SyncService {
public:
    void logIn(const SyncAccount &account, const QString &password, Done done) override
    {
        ++calls;
        logIns << qMakePair(account, password);
        QTimer::singleShot(0, [answer = answer, done = std::move(done)] { done(answer); });
    }
    void feeds(FeedsDone done) override
    {
        ++calls;
        if (!serverFeeds)
            return done({}, notAsked());
        QTimer::singleShot(0, [feeds = *serverFeeds, done = std::move(done)] { done(feeds, {}); });
    }
    void subscribe(const QString &, SubscribeDone done) override { ++calls, done(0, notAsked()); }
    void unsubscribe(qint64, Done done) override { ++calls, done(notAsked()); }
    void headlinesSince(qint64, int, int, HeadlinesDone done) override
    {
        ++calls;
        if (!serverFeeds)
            return done({}, false, notAsked());
        QTimer::singleShot(0, [done = std::move(done)] { done({}, false, {}); });
    }
    void markRead(const QList<qint64> &, Done done) override { ++calls, done(notAsked()); }

    SyncFailure answer;
    // When set, the feeds the account has, and no headlines.
    std::optional<QList<ServerFeed>> serverFeeds;
    // Every call made, log-ins too.
    int calls = 0;
    QList<QPair<SyncAccount, QString>> logIns;

private:
    static SyncFailure notAsked() { return {SyncFailure::Kind::Refused, QStringLiteral("not faked")}; }
};

} // namespace hyt::test
