#include "app/SingleInstance.h"

#include "app/UserOwnership.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace hyt {

namespace {

// A message is one line of JSON; anything longer is not one of ours.
constexpr qint64 kMaxMessageBytes = 64 * 1024;
const QByteArray kAnswer = QByteArrayLiteral("ok\n");
constexpr std::chrono::milliseconds kConnectWait{2000};
constexpr std::chrono::milliseconds kLockWait{20000};
// How soon a reader whose socket is gone for a moment is tried again, and its listener looked at.
constexpr std::chrono::milliseconds kRetryPause{100};
constexpr std::chrono::milliseconds kListenerCheck{500};

// The folder a socket's file and its locks are in: a bare name is Qt's, in the temporary folder.
QString folderOf(const QString &name)
{
    return QDir::isAbsolutePath(name) ? QFileInfo(name).absolutePath() : QDir::tempPath();
}

QString besideSocket(const QString &name, const char *suffix)
{
    return QDir(folderOf(name)).filePath(QFileInfo(name).fileName() + QLatin1String(suffix));
}

QString userName()
{
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("USERNAME") : user;
}

// Qt's runtime location, which it makes 0700 and refuses when another user
// owns it; as that name is known to all, another user may have made it
// first: then a folder in the user's own cache.
QString privateFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && UserOwnership::isPrivateFolder(runtime))
        return runtime;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return {};
    const QString own = QDir(cache).filePath(QStringLiteral("hongyuetai-runtime"));
    QDir().mkdir(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return UserOwnership::isPrivateFolder(own) ? own : QString();
}

// A process's lock goes before its loaded files do: wait for the process itself.
bool processEnded(qint64 pid, const QDeadlineTimer &deadline)
{
#ifdef Q_OS_WIN
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (process == nullptr)
        return true;
    const bool ended = WaitForSingleObject(process, DWORD(std::max<qint64>(deadline.remainingTime(), 0))) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
#else
    // A child not yet reaped stays as a zombie, its files already closed.
    const auto gone = [pid] {
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            return true;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
    };
    while (!gone()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
#endif
}

// Whether a process still has the lock file open, as QLockFile keeps it for as
// long as it holds it: the system closes it when the process ends, however it
// ends. Qt's own test, whether the process the file names lives, errs once
// that number is given out again (Wine does so right after its server is
// restarted, even to the next reader).
bool heldOpen(const QString &path)
{
#ifdef Q_OS_WIN
    // The holder writes and shares only reading: a reader that shares no writing is refused.
    const HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()), GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    CloseHandle(file);
    return false;
#else
    // The holder has an exclusive flock on it.
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return errno != ENOENT;
    const bool held = ::flock(file, LOCK_SH | LOCK_NB) != 0;
    ::close(file);
    return held;
#endif
}

// Taken, or refused because a reader holds it.
bool lockedByAReader(QLockFile &lock, const QString &path)
{
    const auto refused = [&lock] { return !lock.tryLock(0) && lock.error() == QLockFile::LockFailedError; };
    if (!refused())
        return false;
    if (heldOpen(path))
        return true;
    QFile::remove(path);
    return refused();
}

} // namespace

SingleInstance::SingleInstance(const QString &name, std::chrono::milliseconds answerWait, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_answerWait(answerWait)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptPending);
    m_listenerCheck.setInterval(kListenerCheck);
    connect(&m_listenerCheck, &QTimer::timeout, this, &SingleInstance::reopen);
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

QString SingleInstance::nameFor(const QString &dataFolder)
{
    const QFileInfo folder(dataFolder);
    const QString canonical = folder.canonicalFilePath();
    const QString key = userName() + u'\n' + QDir::homePath() + u'\n'
        + (canonical.isEmpty() ? QDir::cleanPath(folder.absoluteFilePath()) : canonical);
    const QString name = QStringLiteral("hongyuetai-")
        + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
    if (!UserOwnership::socketsAreFiles()) {
        // A pipe's name, unchanged: under the runtime folder the environment names, if any.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        return !runtime.isEmpty() && QFileInfo(runtime).isDir() ? QDir(runtime).filePath(name) : name;
    }
    const QString folderPath = privateFolder();
    return folderPath.isEmpty() ? QString() : QDir(folderPath).filePath(name);
}

SingleInstance::Claim SingleInstance::claim(const QStringList &message)
{
    if (m_name.isEmpty() || !UserOwnership::isPrivateFolder(folderOf(m_name)))
        return refuse(Claim::NoPrivateFolder, m_name.isEmpty() ? QString() : folderOf(m_name));
    const QString claimPath = besideSocket(m_name, ".lock");
    const QString readerPath = besideSocket(m_name, ".reader");
    for (const QString &path : {claimPath, readerPath}) {
        if (UserOwnership::ownedByAnother(path))
            return refuse(Claim::ForeignLock, path);
    }
    QLockFile claimLock(claimPath);
    // Without the lock (an unwritable folder) the claim still works, only unguarded against a twin start.
    claimLock.tryLock(int(kLockWait.count()));
    auto readerLock = std::make_unique<QLockFile>(readerPath);
    // A running reader's lock is never stale by age, only once its process is gone.
    readerLock->setStaleLockTime(0);
    const bool readerRuns = lockedByAReader(*readerLock, readerPath);

    const QDeadlineTimer deadline(m_answerWait);
    Delivery delivery = send(m_name, message, m_answerWait);
    // A reader's socket that is gone comes back once it has a descriptor again.
    while (readerRuns && delivery == Delivery::NoReader && !deadline.hasExpired()) {
        QThread::msleep(kRetryPause.count());
        delivery = send(m_name, message, std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    switch (delivery) {
    case Delivery::Delivered:
        return Claim::HandedOver;
    case Delivery::NoAnswer:
        return Claim::Unanswered;
    case Delivery::ForeignListener:
        return refuse(Claim::ForeignListener, m_name);
    case Delivery::NoReader:
        break;
    }
    if (readerRuns)
        return Claim::Unanswered;
    m_readerLock = std::move(readerLock);
    return listen();
}

SingleInstance::Claim SingleInstance::refuse(Claim claim, const QString &path)
{
    m_refusedPath = path;
    return claim;
}

SingleInstance::Claim SingleInstance::listen()
{
    // Nobody answered on the name: a socket file still there is a crashed copy's.
    // Listening with an access option binds in a private folder and renames the
    // socket over the name, which replaces that file.
    const bool listening = m_server.listen(m_name);
    m_listenerCheck.start();
    return listening ? Claim::Listening : Claim::Unavailable;
}

SingleInstance::Delivery SingleInstance::send(const QString &name, const QStringList &message,
                                              std::chrono::milliseconds answerWait)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(int(kConnectWait.count())))
        return Delivery::NoReader;
    if (!UserOwnership::isOwnPeer(socket))
        return Delivery::ForeignListener;
    socket.write(QJsonDocument(QJsonArray::fromStringList(message)).toJson(QJsonDocument::Compact) + '\n');
    const QDeadlineTimer deadline(answerWait);
    socket.flush();
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(int(deadline.remainingTime()))) {
    }
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return Delivery::NoAnswer;
    }
    return socket.readLine() == kAnswer ? Delivery::Delivered : Delivery::NoAnswer;
}

bool SingleInstance::waitForEnd(const QString &name, std::chrono::milliseconds wait)
{
    if (name.isEmpty())
        return true;
    const QDeadlineTimer deadline(wait);
    const QString path = besideSocket(name, ".reader");
    QLockFile lock(path);
    lock.setStaleLockTime(0);
    qint64 pid = 0;
    lock.getLockInfo(&pid, nullptr, nullptr);
    while (!lock.tryLock(0)) {
        // Left by a process that ended without letting it go: the number in it may be another's now.
        if (lock.error() != QLockFile::LockFailedError || !heldOpen(path))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kRetryPause.count());
        lock.getLockInfo(&pid, nullptr, nullptr);
    }
    lock.unlock();
    return pid <= 0 || processEnded(pid, deadline);
}

void SingleInstance::acceptPending()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection())
        serve(socket);
}

void SingleInstance::serve(QLocalSocket *socket)
{
    // Every connection holds a descriptor: the oldest gives way, or a crowd of
    // them would leave none for the reader's files.
    if (m_connections.size() >= size_t(kMaxConnections))
        end(m_connections.front());
    m_connections.push_back(socket);
    QTimer::singleShot(kLineWait, socket, [this, socket] { end(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { end(socket); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
}

void SingleInstance::read(QLocalSocket *socket)
{
    // Answered already: one line a connection.
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxMessageBytes)
            end(socket);
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(socket->readLine(kMaxMessageBytes));
    if (!document.isArray()) {
        end(socket);
        return;
    }
    QStringList message;
    for (const QJsonValue &value : document.array())
        message << value.toString();
    socket->write(kAnswer);
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT received(message);
}

void SingleInstance::end(QLocalSocket *socket)
{
    const auto found = std::find(m_connections.begin(), m_connections.end(), socket);
    if (found == m_connections.end())
        return;
    m_connections.erase(found);
    socket->abort();
    socket->deleteLater();
}

void SingleInstance::reopen()
{
    // Qt closes a listener for good when accepting fails (no descriptor left);
    // the reader's lock keeps the name ours meanwhile.
    if (!m_server.isListening())
        m_server.listen(m_name);
}

} // namespace hyt
