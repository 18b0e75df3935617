#pragma once

#include <QString>

#include <functional>

namespace hyt {

// How one call to a credential store went. The detail never holds the secret.
struct CredentialResult {
    enum class Failure {
        None,
        // No store answered: none runs, none is set up for this user, or it
        // could not be reached. The secret could not be kept there.
        NoStore,
        // The store answered: it holds nothing under this key (reads only).
        NoSuchEntry,
        // The store answered and would not: locked, or access refused.
        Refused,
    };
    Failure failure = Failure::None;
    // What was read; empty for every other call and for a failure.
    QString secret;
    // The store's own words on a failure, for the user's eyes as plain text.
    QString detail;
    // The secret lives in this process only, for this run (see SessionCredentialStore).
    bool thisRunOnly = false;

    bool failed() const { return failure != Failure::None; }
};

// Keeps secrets (the sync account's password) out of every file of the
// program: in the system's credential store, one secret per key.
//
// Contract:
// - Every call is asynchronous: `done` is called exactly once, on the thread
//   that made the call, from the event loop, never from inside the call.
// - write() creates or replaces the key's secret; read() gives it back, or
//   fails with NoSuchEntry; remove() deletes it, and removing a key that
//   holds nothing succeeds.
// - Calls on one store run in the order they were made.
// - Nothing here logs, shows or writes the secret anywhere but in the store.
// - A store destroyed with calls under way drops them: their `done` never
//   comes. A caller that may go first guards what `done` captures (QPointer).
class CredentialStore {
public:
    using Done = std::function<void(const CredentialResult &)>;

    virtual ~CredentialStore() = default;
    virtual void read(const QString &key, Done done) = 0;
    virtual void write(const QString &key, const QString &secret, Done done) = 0;
    virtual void remove(const QString &key, Done done) = 0;
};

} // namespace hyt
