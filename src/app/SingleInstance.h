#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>
#include <vector>

class QLockFile;

namespace hyt {

// One reader for each user and folder of the reader's files: the first copy
// listens on a local socket named for both, a later start hands it a message
// (a list of texts) instead of running a reader of its own.
//
// Contract:
// - claim() either starts listening (the caller is the reader) or delivers its
//   message to the copy that listens (the caller ends). A socket that nobody
//   answers on because its copy ended without closing it (a crash) is taken
//   over. A copy that accepts the connection but does not answer within the
//   wait is left alone: claim() then neither listens nor delivers.
// - The reader holds a lock beside the socket for as long as it lives: while
//   it is held no other claim listens, even when the reader's socket is gone
//   for a moment, so no two readers ever run on one folder of files. A lock
//   file that no process holds open any more (its reader was killed) is
//   taken over, whichever process its content names.
// - Starts that claim at the same time are taken one after the other (a lock
//   file beside the socket), so exactly one of them listens.
// - Nothing of the user's goes to another user: the socket and its locks live
//   in a folder only the user can enter (Qt's runtime location, or one in the
//   user's cache when another user holds that), a message is written only to
//   a listener that runs as the user, and a lock that another user owns is
//   neither waited for nor taken. Each of these refuses the claim.
// - The listening copy answers each message once it has it whole, then emits
//   received() on its own thread; a message is delivered only once answered.
//   A connection has kLineWait to send its line; at most kMaxConnections are
//   served at once (a new one ends the oldest); a listener that Qt closed
//   (it had no descriptor left to accept with) is opened again.
// - The socket is removed when the listening object is destroyed.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Listening,
        HandedOver,
        Unanswered,
        // The reader runs, guarded by its lock, without a socket.
        Unavailable,
        // Refused: refusedPath() names what is not the user's own.
        NoPrivateFolder,
        ForeignLock,
        ForeignListener,
    };
    enum class Delivery { Delivered, NoReader, NoAnswer, ForeignListener };

    static constexpr std::chrono::milliseconds kAnswerWait{15000};
    static constexpr std::chrono::milliseconds kLineWait{2000};
    static constexpr int kMaxConnections = 16;

    explicit SingleInstance(const QString &name, std::chrono::milliseconds answerWait = kAnswerWait,
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket's name for this user and `dataFolder`: a path in the user's
    // private runtime folder where sockets are files, empty when no such
    // folder can be had; else a pipe's name, under XDG_RUNTIME_DIR when that
    // names a folder.
    static QString nameFor(const QString &dataFolder);

    Claim claim(const QStringList &message);
    // The folder, lock or socket that refused the last claim.
    const QString &refusedPath() const { return m_refusedPath; }
    // Hands `message` to the copy that listens on `name`, if any.
    static Delivery send(const QString &name, const QStringList &message,
                         std::chrono::milliseconds answerWait = kAnswerWait);
    // Waits at most `wait` until no reader holds the lock beside `name` and
    // the process that held it has ended (its files are free): true once so.
    // The lock is taken for a moment to see that.
    static bool waitForEnd(const QString &name, std::chrono::milliseconds wait);

Q_SIGNALS:
    void received(const QStringList &message);

private:
    Claim refuse(Claim claim, const QString &path);
    Claim listen();
    void acceptPending();
    void serve(QLocalSocket *socket);
    void read(QLocalSocket *socket);
    void end(QLocalSocket *socket);
    void reopen();

    QString m_name;
    std::chrono::milliseconds m_answerWait;
    QString m_refusedPath;
    std::unique_ptr<QLockFile> m_readerLock;
    QLocalServer m_server{this};
    QTimer m_listenerCheck{this};
    // Oldest first.
    std::vector<QLocalSocket *> m_connections;
};

} // namespace hyt
