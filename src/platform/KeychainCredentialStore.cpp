#include "platform/KeychainCredentialStore.h"

#include <qt6keychain/keychain.h>

namespace hyt {

namespace {

using Failure = CredentialResult::Failure;

// QtKeychain reports the store's own answers as their codes; what kept it from
// answering (no D-Bus, no Secret Service, no collection to write to, a failed
// system call) all comes as OtherError.
Failure failureOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return Failure::None;
    case QKeychain::EntryNotFound:
        return Failure::NoSuchEntry;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::CouldNotDeleteEntry:
        return Failure::Refused;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        break;
    }
    return Failure::NoStore;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(const QString &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
}

void KeychainCredentialStore::read(const QString &key, Done done)
{
    run(new QKeychain::ReadPasswordJob(m_service, this), key, std::move(done));
}

void KeychainCredentialStore::write(const QString &key, const QString &secret, Done done)
{
    auto *job = new QKeychain::WritePasswordJob(m_service, this);
    job->setTextData(secret);
    run(job, key, std::move(done));
}

void KeychainCredentialStore::remove(const QString &key, Done done)
{
    // Windows reports a key that holds nothing; the Secret Service does not.
    run(new QKeychain::DeletePasswordJob(m_service, this), key, [done = std::move(done)](CredentialResult result) {
        if (result.failure == Failure::NoSuchEntry)
            result = {};
        done(result);
    });
}

void KeychainCredentialStore::run(QKeychain::Job *job, const QString &key, Done done)
{
    // A store that cannot keep the secret safe must say so, not write it to a file.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    // Windows files a secret under its key alone, without the service: the
    // service goes in front, so no other program's key can meet ours.
    job->setKey(m_service + u'/' + key);
    connect(job, &QKeychain::Job::finished, this, [done = std::move(done)](QKeychain::Job *finished) {
        CredentialResult result;
        result.failure = failureOf(finished->error());
        if (result.failed())
            result.detail = finished->errorString();
        else if (auto *reading = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
            result.secret = reading->textData();
        done(result);
    });
    job->start();
}

} // namespace hyt
