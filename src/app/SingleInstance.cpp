/*
 * Decides whether this process becomes the reader for a name or passes its message to the one that
 * already listens. claim() takes a lock file, tries send() and listens only when no connection
 * could be made. On the listening side each connection goes through acceptPending() to serve(),
 * which parses one line of JSON, answers it and emits received(). Both sides share the line format
 * and the answer text, so they must change together.
 */
#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLockFile>

namespace hyt {

namespace {

// A message is one line of JSON; anything longer is not one of ours.
constexpr qint64 kMaxMessageBytes = 64 * 1024;
// The newline belongs to the answer: send() waits for a whole line and compares it with the
// newline included.
const QByteArray kAnswer = QByteArrayLiteral("ok\n");
constexpr std::chrono::milliseconds kConnectWait{2000};
// Longer than one claim at the default wait, 2 s to connect plus 15 s for the answer, so a second
// start can wait out the first.
constexpr std::chrono::milliseconds kLockWait{20000};

QString lockPathFor(const QString &name)
{
    // An absolute name puts the lock beside the socket, a bare one in the temporary folder.
    const QString path = QDir::isAbsolutePath(name) ? name : QDir::temp().filePath(name);
    return path + QStringLiteral(".lock");
}

QString userName()
{
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("USERNAME") : user;
}

} // namespace

SingleInstance::SingleInstance(const QString &name, std::chrono::milliseconds answerWait, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_answerWait(answerWait)
{
    // Has to be set before claim() calls listen(), because it applies when the socket is created.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptPending);
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

QString SingleInstance::nameFor(const QString &dataFolder)
{
    const QFileInfo folder(dataFolder);
    // Links to the same folder resolve to one path and so to one name. The canonical path is empty
    // while the folder does not exist; the cleaned absolute path then stands in.
    const QString canonical = folder.canonicalFilePath();
    const QString key = userName() + u'\n' + QDir::homePath() + u'\n'
        + (canonical.isEmpty() ? QDir::cleanPath(folder.absoluteFilePath()) : canonical);
    // The name is 35 characters, 11 of prefix and 24 hex digits, however long the folder's path
    // is.
    const QString name = QStringLiteral("hongyuetai-")
        + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
    // The desktop's per-user runtime folder, which no other user can enter.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime).isDir() ? QDir(runtime).filePath(name) : name;
}

SingleInstance::Claim SingleInstance::claim(const QStringList &message)
{
    // Held until the function returns, past listen(), so the next start to get the lock finds a
    // listening socket.
    QLockFile lock(lockPathFor(m_name));
    // Without the lock (an unwritable folder) the claim still works, only unguarded against a twin start.
    lock.tryLock(int(kLockWait.count()));
    switch (send(m_name, message, m_answerWait)) {
    case Delivery::Delivered:
        return Claim::HandedOver;
    case Delivery::NoAnswer:
        return Claim::Unanswered;
    case Delivery::NoReader:
        break;
    }
    // Nobody answered on the name: a socket file still there is a crashed copy's.
    // Listening with an access option binds in a private folder and renames the
    // socket over the name, which replaces that file.
    return m_server.listen(m_name) ? Claim::Listening : Claim::Unavailable;
}

SingleInstance::Delivery SingleInstance::send(const QString &name, const QStringList &message,
                                              std::chrono::milliseconds answerWait)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(int(kConnectWait.count())))
        return Delivery::NoReader;
    socket.write(QJsonDocument(QJsonArray::fromStringList(message)).toJson(QJsonDocument::Compact) + '\n');
    // One deadline covers both writing the message and waiting for the answer; the connection has
    // its own wait before it.
    const QDeadlineTimer deadline(answerWait);
    socket.flush();
    // A timeout or error only ends this loop; the read loop below then turns it into NoAnswer.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(int(deadline.remainingTime()))) {
    }
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return Delivery::NoAnswer;
    }
    return socket.readLine() == kAnswer ? Delivery::Delivered : Delivery::NoAnswer;
}

void SingleInstance::acceptPending()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection())
        serve(socket);
}

void SingleInstance::serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            // A line may arrive in pieces, so an incomplete one waits for the next readyRead
            // unless it has already outgrown the limit.
            if (socket->bytesAvailable() > kMaxMessageBytes)
                socket->abort();
            return;
        }
        const QJsonDocument document = QJsonDocument::fromJson(socket->readLine(kMaxMessageBytes));
        if (!document.isArray()) {
            socket->abort();
            return;
        }
        QStringList message;
        for (const QJsonValue &value : document.array())
            message << value.toString();
        // Answered before received() is emitted, so the sender does not wait for whatever the
        // receivers do.
        socket->write(kAnswer);
        socket->flush();
        socket->disconnectFromServer();
        Q_EMIT received(message);
    });
}

} // namespace hyt
