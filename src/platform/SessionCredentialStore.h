#pragma once

#include "platform/CredentialStore.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace hyt {

// The system's credential store, and where no store answers, this process's
// memory for the rest of the run. A write that fails with NoStore is held
// here: its result still says NoStore, so the user can be told, and carries
// thisRunOnly. A read answers with what is held for its key, else with what
// the store says. Every call still goes to the store, so the order of calls
// holds. Nothing held here reaches a file.
//
// Destroying it drops the calls still under way: their `done` never comes.
class SessionCredentialStore : public QObject, public CredentialStore {
    Q_OBJECT
public:
    explicit SessionCredentialStore(CredentialStore &system, QObject *parent = nullptr);

    void read(const QString &key, Done done) override;
    void write(const QString &key, const QString &secret, Done done) override;
    void remove(const QString &key, Done done) override;

private:
    CredentialStore &m_system;
    QHash<QString, QString> m_held;
};

} // namespace hyt
