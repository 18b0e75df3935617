#pragma once

#include "sync/SyncService.h"

#include <QList>
#include <QPair>
#include <QTimer>

namespace hyt::test {

// Answers every log-in with `answer`, from the event loop, and records what
// it was given. The window asks for nothing else.
class FakeSyncService : public SyncService {
public:
    void logIn(const SyncAccount &account, const QString &password, Done done) override
    {
        logIns << qMakePair(account, password);
        QTimer::singleShot(0, [answer = answer, done = std::move(done)] { done(answer); });
    }
    void feeds(FeedsDone done) override { done({}, notAsked()); }
    void subscribe(const QString &, SubscribeDone done) override { done(0, notAsked()); }
    void unsubscribe(qint64, Done done) override { done(notAsked()); }
    void headlinesSince(qint64, int, int, HeadlinesDone done) override { done({}, false, notAsked()); }
    void markRead(const QList<qint64> &, Done done) override { done(notAsked()); }

    SyncFailure answer;
    QList<QPair<SyncAccount, QString>> logIns;

private:
    static SyncFailure notAsked() { return {SyncFailure::Kind::Refused, QStringLiteral("not faked")}; }
};

} // namespace hyt::test
