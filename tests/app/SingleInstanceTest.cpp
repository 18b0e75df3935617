#include "app/SingleInstance.h"

#include "support/QtPrinters.h"
#include "support/Wait.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <latch>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace hyt::test {
namespace {

using Claim = SingleInstance::Claim;

// The running reader: an instance that listens on a thread of its own, as
// another process would, so a start here can block on it.
// Given a gate, it claims once every copy of the gate is there, and this returns at once.
class RunningCopy {
public:
    explicit RunningCopy(const QString &name, std::latch *gate = nullptr)
    {
        m_thread.start();
        m_instance = new SingleInstance(name);
        m_instance->moveToThread(&m_thread);
        QObject::connect(m_instance, &SingleInstance::received, &m_context,
                         [this](const QStringList &message) { received << message; });
        QMetaObject::invokeMethod(
            m_instance,
            [this, gate] {
                if (gate)
                    gate->arrive_and_wait();
                claim = m_instance->claim({QStringLiteral("first")});
            },
            gate ? Qt::QueuedConnection : Qt::BlockingQueuedConnection);
    }
    ~RunningCopy()
    {
        QMetaObject::invokeMethod(m_instance, [this] { delete m_instance; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    std::atomic<Claim> claim = Claim::Unavailable;
    QList<QStringList> received;

private:
    QThread m_thread;
    QObject m_context;
    SingleInstance *m_instance = nullptr;
};

#ifdef Q_OS_UNIX
// What a copy that was killed leaves behind: the socket file, and nobody listening on it.
bool leaveStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    if (fd < 0 || bytes.size() >= int(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, bytes.constData(), bytes.size());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}
#endif

class SingleInstanceTest : public ::testing::Test {
protected:
    QString name(const QString &leaf = QStringLiteral("reader")) const { return folder.filePath(leaf); }
    QTemporaryDir folder;
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsMessageToTheFirstAndDoesNotListen)
{
    RunningCopy first(name());
    ASSERT_EQ(first.claim, Claim::Listening);

    const QStringList messages[] = {{QStringLiteral("show")},
                                    {QStringLiteral("offer"), QStringLiteral("http://127.0.0.1/新闻.xml?a=1&b=\"2\"\n")}};
    for (const QStringList &message : messages) {
        SingleInstance second(name());
        EXPECT_EQ(second.claim(message), Claim::HandedOver);
    }
    ASSERT_TRUE(waitUntil([&] { return first.received.size() == 2; }, 10s));
    EXPECT_EQ(first.received.at(0), messages[0]);
    EXPECT_EQ(first.received.at(1), messages[1]);
    // Still the first's: one more start finds it.
    EXPECT_EQ(SingleInstance::send(name(), {QStringLiteral("again")}), SingleInstance::Delivery::Delivered);
}

// A Windows pipe ends with its process: only a socket file can outlive it.
#ifdef Q_OS_UNIX
TEST_F(SingleInstanceTest, AStaleSocketIsTakenOver)
{
    ASSERT_TRUE(leaveStaleSocket(name()));
    {
        RunningCopy taker(name());
        ASSERT_EQ(taker.claim, Claim::Listening);
        EXPECT_EQ(SingleInstance::send(name(), {QStringLiteral("show")}), SingleInstance::Delivery::Delivered);
        ASSERT_TRUE(waitUntil([&] { return taker.received.size() == 1; }, 10s));
    }
    // Closed in order, it leaves nothing for the next start to take over.
    EXPECT_FALSE(QFileInfo::exists(name()));
    EXPECT_EQ(SingleInstance::send(name(), {QStringLiteral("show")}), SingleInstance::Delivery::NoReader);
}
#endif

// Started at the same moment, exactly one becomes the reader and the others hand over to it.
TEST_F(SingleInstanceTest, TwinStartsMakeOneReader)
{
    constexpr int kCopies = 3;
    for (int round = 0; round < 5; ++round) {
        std::latch gate(kCopies);
        std::vector<std::unique_ptr<RunningCopy>> copies;
        for (int i = 0; i < kCopies; ++i)
            copies.push_back(std::make_unique<RunningCopy>(name(QStringLiteral("twin%1").arg(round)), &gate));
        const auto count = [&](Claim claim) {
            return std::count_if(copies.begin(), copies.end(), [&](const auto &copy) { return copy->claim == claim; });
        };
        ASSERT_TRUE(waitUntil([&] { return count(Claim::Listening) + count(Claim::HandedOver) == kCopies; }, 20s))
            << "round " << round;
        EXPECT_EQ(count(Claim::Listening), 1) << "round " << round;
    }
}

// Listening but not answering (held up, not dead): it is neither taken over nor counted as told.
TEST_F(SingleInstanceTest, ACopyThatDoesNotAnswerIsLeftListening)
{
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(name()));
    SingleInstance second(name(), 300ms);
    EXPECT_EQ(second.claim({QStringLiteral("show")}), Claim::Unanswered);
    EXPECT_TRUE(silent.isListening());
#ifdef Q_OS_UNIX
    // Its socket file, which a listen would have replaced; a Windows pipe is no file.
    EXPECT_TRUE(QFileInfo(name()).exists());
#endif
}

// A portable copy in another folder is a reader of its own; the same folder
// however it is written is one reader.
TEST_F(SingleInstanceTest, EachDataFolderHasItsOwnReader)
{
    QTemporaryDir a, b;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit());
    const QString nameA = SingleInstance::nameFor(a.path());
    EXPECT_EQ(SingleInstance::nameFor(a.path() + QStringLiteral("/./")), nameA);
    EXPECT_TRUE(nameA.startsWith(folder.path() + u'/')) << nameA.toStdString();
    RunningCopy first(nameA);
    RunningCopy other(SingleInstance::nameFor(b.path()));
    qputenv("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(first.claim, Claim::Listening);
    EXPECT_EQ(other.claim, Claim::Listening);
}

} // namespace
} // namespace hyt::test
