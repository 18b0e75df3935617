#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

#include <chrono>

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
// - Starts that claim at the same time are taken one after the other (a lock
//   file beside the socket), so exactly one of them listens.
// - The listening copy answers each message once it has it whole, then emits
//   received() on its own thread; a message is delivered only once answered.
// - Only the user's own processes can connect; the socket is removed when the
//   listening object is destroyed.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim { Listening, HandedOver, Unanswered, Unavailable };
    enum class Delivery { Delivered, NoReader, NoAnswer };

    static constexpr std::chrono::milliseconds kAnswerWait{15000};

    explicit SingleInstance(const QString &name, std::chrono::milliseconds answerWait = kAnswerWait,
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket's name for this user and `dataFolder`: in the user's runtime
    // folder where the desktop has one, else in the system's namespace.
    static QString nameFor(const QString &dataFolder);

    Claim claim(const QStringList &message);
    // Hands `message` to the copy that listens on `name`, if any.
    static Delivery send(const QString &name, const QStringList &message,
                         std::chrono::milliseconds answerWait = kAnswerWait);

Q_SIGNALS:
    void received(const QStringList &message);

private:
    void acceptPending();
    void serve(QLocalSocket *socket);

    QString m_name;
    std::chrono::milliseconds m_answerWait;
    QLocalServer m_server{this};
};

} // namespace hyt
