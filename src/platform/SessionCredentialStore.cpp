#include "platform/SessionCredentialStore.h"

#include <QPointer>

namespace hyt {

SessionCredentialStore::SessionCredentialStore(CredentialStore &system, QObject *parent)
    : QObject(parent)
    , m_system(system)
{
}

// Each answer is taken in the store's callback, so calls made one after the
// other see each other's effect in that order.
void SessionCredentialStore::read(const QString &key, Done done)
{
    const QPointer<SessionCredentialStore> self(this);
    m_system.read(key, [self, key, done = std::move(done)](const CredentialResult &read) {
        if (!self)
            return;
        // What is held is newer than anything the store kept from an earlier run.
        const auto held = self->m_held.constFind(key);
        if (held == self->m_held.cend()) {
            done(read);
            return;
        }
        CredentialResult result;
        result.secret = *held;
        result.thisRunOnly = true;
        done(result);
    });
}

void SessionCredentialStore::write(const QString &key, const QString &secret, Done done)
{
    const QPointer<SessionCredentialStore> self(this);
    m_system.write(key, secret, [self, key, secret, done = std::move(done)](const CredentialResult &written) {
        if (!self)
            return;
        CredentialResult result = written;
        if (result.failure == CredentialResult::Failure::NoStore) {
            self->m_held.insert(key, secret);
            result.thisRunOnly = true;
        } else {
            self->m_held.remove(key);
        }
        done(result);
    });
}

void SessionCredentialStore::remove(const QString &key, Done done)
{
    const QPointer<SessionCredentialStore> self(this);
    m_system.remove(key, [self, key, done = std::move(done)](const CredentialResult &removed) {
        if (!self)
            return;
        // Gone from here whatever the store said: the user asked for it to go.
        self->m_held.remove(key);
        done(removed);
    });
}

} // namespace hyt
