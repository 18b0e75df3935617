/*
 * Keeps one dbus-daemon for the process and starts and stops a gnome-keyring-daemon on it on
 * request. The constructor writes the bus configuration, reads the address the daemon prints and
 * exports it, so that it must run before a session bus connection is made. startKeyring() first
 * stops an earlier keyring, then polls the bus until the Secret Service's name has an owner;
 * stopKeyring() polls until it has none. Both ask through dbus-send, a separate process, which
 * leaves this process's own bus connection out of it.
 */
#include "support/PrivateSecretService.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <dlfcn.h>
#include <sys/prctl.h>

namespace hyt::test {

namespace {

// A session bus that lets everyone talk and activates nothing.
const char kBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=@DIR@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

const QString kSecretService = QStringLiteral("org.freedesktop.secrets");

// Children end with the test, even when ctest kills it on its timeout.
void tieToThisProcess(QProcess &process)
{
    // Runs in the child between fork and exec, and the setting survives the exec. The kernel sends
    // the signal when the thread that started the child ends, so the daemons should be started
    // from a thread that lasts.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// libsecret (which QtKeychain loads) keeps its session with the first keyring
// it met for the process's life; a keyring started after another would refuse
// it. Forgetting it is what a desktop whose keyring restarted would need too.
void forgetLibsecretsSession()
{
    // RTLD_NOLOAD gives a handle only when the library is already in the process: where nothing
    // has loaded it, there is no session to forget. The handle counts as a reference, which
    // dlclose gives back.
    void *library = ::dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return;
    if (auto disconnect = reinterpret_cast<void (*)()>(::dlsym(library, "secret_service_disconnect")))
        disconnect();
    ::dlclose(library);
}

void end(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // Five seconds to end on SIGTERM, then SIGKILL and at most two more.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

} // namespace

PrivateSecretService &PrivateSecretService::instance()
{
    // Built on the first call and not again: after a failed start later calls return the same
    // object, with busUp() false and the reason in error().
    static PrivateSecretService service;
    return service;
}

PrivateSecretService::PrivateSecretService()
{
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write %1").arg(config);
        return;
    }
    file.write(QByteArray(kBusConfig).replace("@DIR@", QFile::encodeName(m_dir.path())));
    // Closing flushes the text to disk before the daemon reads it.
    file.close();
    tieToThisProcess(m_bus);
    // The address is read from standard output, so warnings on standard error must stay out of it.
    m_bus.setProcessChannelMode(QProcess::SeparateChannels);
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"), QStringLiteral("--config-file=") + config});
    if (!m_bus.waitForStarted(10000)) {
        m_error = QStringLiteral("dbus-daemon: %1").arg(m_bus.errorString());
        return;
    }
    // The daemon prints its address as one line; a read may bring only part of it, so the loop
    // waits for a whole line, ten seconds at most.
    const QDeadlineTimer deadline(10000);
    while (!m_bus.canReadLine() && !deadline.hasExpired())
        m_bus.waitForReadyRead(int(deadline.remainingTime()));
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    if (m_address.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon told no address");
        end(m_bus);
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

PrivateSecretService::~PrivateSecretService()
{
    // The keyring goes first, as stopKeyring() needs the bus to ask whether the name is gone.
    stopKeyring();
    end(m_bus);
}

bool PrivateSecretService::startKeyring(Collection collection)
{
    if (!busUp()) {
        m_error = QStringLiteral("no private bus: ") + m_error;
        return false;
    }
    // Also drops the earlier home, so that each start makes its collection anew in an empty
    // folder.
    stopKeyring();
    m_home = std::make_unique<QTemporaryDir>();
    const QString home = m_home->path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_keyring = std::make_unique<QProcess>();
    tieToThisProcess(*m_keyring);
    m_keyring->setProcessEnvironment(env);
    m_keyring->start(QStringLiteral("gnome-keyring-daemon"),
                     {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_keyring->waitForStarted(10000)) {
        m_error = QStringLiteral("gnome-keyring-daemon: %1").arg(m_keyring->errorString());
        return false;
    }
    // The unlock password of the new login collection: any, but not empty.
    m_keyring->write(collection == Collection::Unlocked ? "test-unlock" : "");
    // Nothing below runs the event loop, which would write it.
    m_keyring->waitForBytesWritten(5000);
    // With --unlock the daemon reads the password until its input ends, so without this it would
    // go on waiting.
    m_keyring->closeWriteChannel();
    const QDeadlineTimer deadline(20000);
    while (!secretServiceOwned()) {
        if (deadline.hasExpired() || m_keyring->state() != QProcess::Running) {
            m_error = QStringLiteral("the keyring did not come up: ") + QString::fromLocal8Bit(m_keyring->readAllStandardError());
            stopKeyring();
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

void PrivateSecretService::stopKeyring()
{
    if (m_keyring) {
        end(*m_keyring);
        const QDeadlineTimer deadline(10000);
        // The bus may still list the name just after the daemon has ended. A keyring started then
        // could be reported as up on the strength of the old owner.
        while (busUp() && secretServiceOwned() && !deadline.hasExpired())
            QThread::msleep(50);
        forgetLibsecretsSession();
    }
    m_keyring.reset();
    m_home.reset();
}

bool PrivateSecretService::secretServiceOwned() const
{
    QProcess ask;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    ask.setProcessEnvironment(env);
    ask.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"),
               QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
               QStringLiteral("string:") + kSecretService});
    // No answer counts as no owner: startKeyring() asks again until its deadline, while
    // stopKeyring() takes the name as gone.
    if (!ask.waitForFinished(5000))
        return false;
    return ask.readAllStandardOutput().contains("boolean true");
}

} // namespace hyt::test
