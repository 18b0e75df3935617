#pragma once

#include "platform/CredentialStore.h"

#include <QObject>
#include <QString>

namespace QKeychain {
class Job;
}

namespace hyt {

// The system's credential store through QtKeychain: the Secret Service on
// Linux (gnome-keyring, KWallet…), the Credential Manager on Windows. Never
// falls back to a file of its own: where no store answers, calls fail with
// NoStore.
//
// Destroying the store drops the calls still under way: their `done` never comes.
class KeychainCredentialStore : public QObject, public CredentialStore {
    Q_OBJECT
public:
    // Secrets are filed under `service` (the program's name) and "service/key".
    explicit KeychainCredentialStore(const QString &service, QObject *parent = nullptr);

    void read(const QString &key, Done done) override;
    void write(const QString &key, const QString &secret, Done done) override;
    void remove(const QString &key, Done done) override;

private:
    void run(QKeychain::Job *job, const QString &key, Done done);

    QString m_service;
};

} // namespace hyt
