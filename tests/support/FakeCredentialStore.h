/*
 * Each call settles its outcome, and any change to the stored secrets, before it returns; a zero
 * timer delays just the delivery. So a read right after a write finds the new secret, and changing
 * `failure` later leaves queued answers as they were.
 */
#pragma once

#include "platform/CredentialStore.h"

#include <QHash>
#include <QTimer>

namespace hyt::test {

// A credential store in memory that answers from the event loop, or fails
// every call with `failure` (and keeps nothing) when one is set.
class FakeCredentialStore : public CredentialStore {
public:
    void read(const QString &key, Done done) override
    {
        CredentialResult result = answer();
        // A set failure wins over a missing key, which is told as NoSuchEntry only when nothing
        // else failed.
        if (!result.failed() && !secrets.contains(key))
            result.failure = CredentialResult::Failure::NoSuchEntry;
        else if (!result.failed())
            result.secret = secrets.value(key);
        later(result, std::move(done));
    }
    void write(const QString &key, const QString &secret, Done done) override
    {
        if (failure == CredentialResult::Failure::None)
            secrets.insert(key, secret);
        later(answer(), std::move(done));
    }
    void remove(const QString &key, Done done) override
    {
        // Removing an absent key succeeds, unlike reading one.
        if (failure == CredentialResult::Failure::None)
            secrets.remove(key);
        later(answer(), std::move(done));
    }

    CredentialResult::Failure failure = CredentialResult::Failure::None;
    QHash<QString, QString> secrets;

private:
    CredentialResult answer() const
    {
        CredentialResult result;
        result.failure = failure;
        if (result.failed())
            result.detail = QStringLiteral("the fake store's detail");
        return result;
    }
    // Captures by value and gives the timer no context object, so the answer still arrives if the
    // store is destroyed first.
    static void later(const CredentialResult &result, Done done)
    {
        QTimer::singleShot(0, [result, done = std::move(done)] { done(result); });
    }
};

} // namespace hyt::test
