// libFuzzer on the running reader's side of the single-instance socket: each
// input is what one connection sends, cut into writes where its first byte
// says. The message is received once exactly when the first line is one JSON
// array; the connection is answered "ok" then, and nothing else comes back.
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DHYT_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_single_instance
//   build-fuzz/tests/fuzz_single_instance -max_total_time=600
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

struct Reader {
    QTemporaryDir folder;
    hyt::SingleInstance *instance = nullptr;
    int received = 0;
};

Reader *reader = nullptr;

bool answerable(const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf('\n');
    return end >= 0 && end < 64 * 1024 - 1 && QJsonDocument::fromJson(bytes.left(end + 1)).isArray();
}

// What has come back so far; a socket the reader has closed has nothing more.
QByteArray readAll(QLocalSocket &socket)
{
    return socket.bytesAvailable() > 0 ? socket.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    new QCoreApplication(*argc, *argv);
    reader = new Reader;
    reader->instance = new hyt::SingleInstance(reader->folder.filePath(QStringLiteral("reader")));
    if (reader->instance->claim({QStringLiteral("first")}) != hyt::SingleInstance::Claim::Listening)
        std::abort();
    QObject::connect(reader->instance, &hyt::SingleInstance::received, [] { ++reader->received; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int piece = 1 + data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const int before = reader->received;

    QLocalSocket socket;
    socket.connectToServer(reader->folder.filePath(QStringLiteral("reader")));
    if (!socket.waitForConnected(1000))
        std::abort();
    QByteArray answer;
    // Once answered, the reader hangs up: what is left goes nowhere.
    for (qsizetype at = 0; at < bytes.size() && socket.state() == QLocalSocket::ConnectedState; at += piece) {
        socket.write(bytes.mid(at, piece));
        socket.flush();
        QCoreApplication::processEvents();
        answer += readAll(socket);
    }
    // The reader answers or drops a whole line at once; an unended one is left to its wait.
    const bool whole = bytes.contains('\n') || bytes.size() > 64 * 1024;
    const QDeadlineTimer deadline(whole ? 2000 : 1);
    while (!deadline.hasExpired() && (socket.state() == QLocalSocket::ConnectedState || socket.bytesAvailable())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        answer += readAll(socket);
        if (answer.size() >= 3)
            break;
    }
    if (socket.state() == QLocalSocket::ConnectedState)
        QCoreApplication::processEvents();
    answer += readAll(socket);
    // An answer may be lost to bytes the connection wrote after its line, never changed.
    const bool answered = answer == "ok\n";
    const int received = reader->received - before;
    if ((!answer.isEmpty() && !answered) || received > 1 || (answered && received != 1))
        std::abort();
    if (whole && received != (answerable(bytes) ? 1 : 0))
        std::abort();
    return 0;
}
