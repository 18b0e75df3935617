#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace hyt::test {

// A session bus of this test process's own, and on it, while started, a
// gnome-keyring-daemon serving the Secret Service with a fresh, unlocked
// "login" collection in a temporary home. The bus starts nothing by itself
// (no service files), so with the keyring stopped no store answers. Nothing
// of the user's own desktop is touched; the daemons end with the test.
class PrivateSecretService {
public:
    // The process's bus, started on first use and pointed at by
    // DBUS_SESSION_BUS_ADDRESS: call it before anything in the process uses
    // the session bus (its connection is kept for the process's life).
    static PrivateSecretService &instance();

    ~PrivateSecretService();
    PrivateSecretService(const PrivateSecretService &) = delete;
    PrivateSecretService &operator=(const PrivateSecretService &) = delete;

    bool busUp() const { return m_bus.state() == QProcess::Running; }
    // Starts the keyring and returns once it owns the Secret Service's name;
    // false, with the reason in error(), when it cannot. Without an unlock
    // password it has no collection to keep anything in, as on a desktop
    // whose keyring was never set up.
    enum class Collection { Unlocked, None };
    bool startKeyring(Collection collection = Collection::Unlocked);
    // Ends the keyring and returns once its name is gone from the bus.
    void stopKeyring();
    const QString &error() const { return m_error; }

private:
    PrivateSecretService();
    bool secretServiceOwned() const;

    QTemporaryDir m_dir;
    QProcess m_bus;
    QString m_address;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QProcess> m_keyring;
    QString m_error;
};

} // namespace hyt::test
