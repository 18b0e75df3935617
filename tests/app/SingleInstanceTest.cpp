#include "app/SingleInstance.h"

#include "support/QtPrinters.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include "support/OtherLocalUser.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <latch>
#include <memory>
#include <optional>
#include <string>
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

// A reader killed outright leaves its lock, naming its process; the system may
// give that number to another process, of the same name even (this one stands
// in for it). No process holds the file: the next start is the reader, and a
// --quit does not wait for the process it names.
TEST_F(SingleInstanceTest, ALockLeftByAKilledReaderIsTakenOverWhicheverProcessItNames)
{
    const QString scratch = name(QStringLiteral("scratch"));
    QByteArray naming;
    {
        QLockFile live(scratch);
        ASSERT_TRUE(live.tryLock(0));
        QFile file(scratch);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        naming = file.readAll();
    }
    QFile left(name() + QStringLiteral(".reader"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write(naming);
    left.close();
    QLockFile check(left.fileName());
    qint64 pid = 0;
    ASSERT_TRUE(check.getLockInfo(&pid, nullptr, nullptr));
    ASSERT_EQ(pid, QCoreApplication::applicationPid());

    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(SingleInstance::waitForEnd(name(), 5s));
    EXPECT_LT(waited.elapsed(), 2000);
    RunningCopy next(name());
    EXPECT_EQ(next.claim, Claim::Listening);
    // Its own lock, held, is a running reader's.
    EXPECT_FALSE(SingleInstance::waitForEnd(name(), 300ms));
}

#ifdef Q_OS_UNIX
// A reader whose socket file is gone for a moment is still the reader: a
// start then waits for it, and never listens beside it.
TEST_F(SingleInstanceTest, AReaderWhoseSocketIsGoneIsNotJoinedByASecond)
{
    RunningCopy first(name());
    ASSERT_EQ(first.claim, Claim::Listening);
    ASSERT_TRUE(QFile::remove(name()));
    SingleInstance second(name(), 500ms);
    EXPECT_EQ(second.claim({QStringLiteral("show")}), Claim::Unanswered);
}

// A connection of the test's own on `path`, below Qt.
class RawConnection {
public:
    explicit RawConnection(const QString &path)
    {
        connect(path);
    }
    RawConnection() = default;
    // Connecting takes no descriptor of its own.
    bool connect(const QString &path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = QFile::encodeName(path);
        std::memcpy(address.sun_path, bytes.constData(), std::min<size_t>(bytes.size(), sizeof(address.sun_path) - 1));
        m_connected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        return m_connected;
    }
    ~RawConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool connected() const { return m_connected; }
    void send(const QByteArray &bytes) { (void)::write(m_fd, bytes.constData(), size_t(bytes.size())); }
    // True once the other end has closed it.
    bool closedByPeer() const
    {
        pollfd poll{m_fd, POLLIN, 0};
        char byte = 0;
        return ::poll(&poll, 1, 0) == 1 && ::recv(m_fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
    }

private:
    int m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool m_connected = false;
};

// A start sends its line at once; a connection that sends none, or never ends
// it, holds the reader's descriptor only for the line's wait.
TEST_F(SingleInstanceTest, AConnectionThatSendsNoWholeLineIsClosedAfterTheLinesWait)
{
    RunningCopy first(name());
    ASSERT_EQ(first.claim, Claim::Listening);
    const QByteArray sent[] = {QByteArray(), QByteArrayLiteral("[\"offer\",\"http://127.0.0.1/a")};
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (const QByteArray &bytes : sent) {
        connections.push_back(std::make_unique<RawConnection>(name()));
        ASSERT_TRUE(connections.back()->connected());
        connections.back()->send(bytes);
    }
    for (size_t i = 0; i < connections.size(); ++i) {
        EXPECT_TRUE(waitUntil([&] { return connections[i]->closedByPeer(); }, SingleInstance::kLineWait + 3s))
            << "sent " << sent[i].size() << " bytes";
    }
    EXPECT_TRUE(first.received.isEmpty());
    EXPECT_EQ(SingleInstance::send(name(), {QStringLiteral("show")}), SingleInstance::Delivery::Delivered);
}

// The process's descriptors run out for a moment: Qt closes the listener for
// good when it cannot accept; the reader opens it again once it can.
TEST_F(SingleInstanceTest, AListenerQtClosedIsOpenedAgain)
{
    RunningCopy first(name());
    ASSERT_EQ(first.claim, Claim::Listening);
    // A knock while every descriptor is taken.
    RawConnection knock;
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The lowest free descriptor, a limit a little above it, and every free one below that taken.
    const int spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(spare, 0);
    const rlimit lowered{rlim_t(spare) + 16, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> taken{spare};
    for (int fd; (fd = ::fcntl(spare, F_DUPFD_CLOEXEC, 0)) >= 0;)
        taken.push_back(fd);
    knock.connect(name());
    const bool closed = waitUntil([&] { return !QFileInfo::exists(name()); }, 5s);
    for (int fd : taken)
        ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_TRUE(knock.connected());
    ASSERT_TRUE(closed) << "the listener did not fail to accept";
    EXPECT_TRUE(waitUntil([&] { return SingleInstance::send(name(), {QStringLiteral("show")}) == SingleInstance::Delivery::Delivered; }, 10s));
    EXPECT_EQ(first.claim, Claim::Listening);
}

// Environment variables set for one test and put back after it.
class EnvironmentScope {
public:
    ~EnvironmentScope()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }
    void set(const char *name, const QString &value)
    {
        save(name);
        qputenv(name, QFile::encodeName(value));
    }
    void unset(const char *name)
    {
        save(name);
        qunsetenv(name);
    }

private:
    void save(const char *name)
    {
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

// What the other user's process does, in system calls only (it is the child
// of a threaded process): it makes the folders it can, plants a lock of a
// live process (its own) at each lock path, listens at each socket path and
// answers every line as a reader does, writing what it was told to `report`;
// it ends when `control` closes.
struct Intruder {
    std::vector<std::string> folders, locks, sockets;
    std::string lockText;
    int report = -1, control = -1, ready = -1;
    // The parent's ends of the pipes, which a fork hands down too.
    std::vector<int> parentsEnds;

    int operator()() const
    {
        for (int fd : parentsEnds)
            ::close(fd);
        for (const std::string &folder : folders) {
            ::mkdir(folder.c_str(), 0777);
            ::chmod(folder.c_str(), 0777);
        }
        for (const std::string &lock : locks) {
            const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd >= 0) {
                (void)::write(fd, lockText.data(), lockText.size());
                ::close(fd);
            }
        }
        std::vector<pollfd> polled{{control, POLLIN, 0}};
        for (const std::string &path : sockets) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.c_str(), std::min(path.size(), sizeof(address.sun_path) - 1));
            if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 && ::listen(fd, 8) == 0)
                polled.push_back({fd, POLLIN, 0});
        }
        const size_t listeners = polled.size();
        const char count = char(listeners - 1);
        (void)::write(ready, &count, 1);
        for (;;) {
            if (::poll(polled.data(), polled.size(), 100) < 0)
                return 1;
            if (polled[0].revents)
                return 0;
            for (size_t i = 1; i < polled.size(); ++i) {
                if (!(polled[i].revents & (POLLIN | POLLHUP)))
                    continue;
                if (i < listeners) {
                    const int accepted = ::accept(polled[i].fd, nullptr, nullptr);
                    if (accepted >= 0)
                        polled.push_back({accepted, POLLIN, 0});
                    continue;
                }
                char buffer[4096];
                const ssize_t got = ::read(polled[i].fd, buffer, sizeof(buffer));
                if (got > 0) {
                    (void)::write(report, buffer, size_t(got));
                    if (std::memchr(buffer, '\n', size_t(got)))
                        (void)::write(polled[i].fd, "ok\n", 3);
                } else {
                    polled[i].events = 0;
                }
            }
        }
    }
};

// Runs an intruder as the other user and keeps what it was told.
class IntruderRun {
public:
    explicit IntruderRun(OtherLocalUser &user)
        : m_user(user)
    {
    }
    ~IntruderRun()
    {
        ::close(m_control[1]);
        m_user.wait();
        ::close(m_report[0]);
    }
    // The number of sockets it listens on, or -1.
    int start(Intruder intruder)
    {
        if (::pipe2(m_report, O_CLOEXEC) != 0 || ::pipe2(m_control, O_CLOEXEC) != 0 || ::pipe2(m_ready, O_CLOEXEC) != 0)
            return -1;
        intruder.report = m_report[1];
        intruder.control = m_control[0];
        intruder.ready = m_ready[1];
        intruder.parentsEnds = {m_report[0], m_control[1], m_ready[0]};
        if (!m_user.run(intruder))
            return -1;
        ::close(m_report[1]);
        ::close(m_control[0]);
        ::close(m_ready[1]);
        char count = -1;
        const bool read = ::read(m_ready[0], &count, 1) == 1;
        ::close(m_ready[0]);
        return read ? count : -1;
    }
    QByteArray told() const
    {
        QByteArray all;
        char buffer[4096];
        pollfd poll{m_report[0], POLLIN, 0};
        while (::poll(&poll, 1, 0) == 1 && (poll.revents & POLLIN)) {
            const ssize_t got = ::read(m_report[0], buffer, sizeof(buffer));
            if (got <= 0)
                break;
            all.append(buffer, got);
        }
        return all;
    }

private:
    OtherLocalUser &m_user;
    int m_report[2]{-1, -1}, m_control[2]{-1, -1}, m_ready[2]{-1, -1};
};

std::string localPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// Without a desktop's runtime folder (su, cron): every name another user can
// compute is theirs to take first. They get no address and cost no wait.
TEST_F(SingleInstanceTest, AnotherUserAtTheDoorGetsNoAddressAndCostsNoWait)
{
    OtherLocalUser other;
    if (!other.available())
        GTEST_SKIP() << other.reason().toStdString();
    // A shared temporary folder like /tmp, and a home of the test's own.
    QTemporaryDir shared, home, data;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    EnvironmentScope environment;
    environment.unset("XDG_RUNTIME_DIR");
    environment.unset("XDG_CACHE_HOME");
    environment.set("TMPDIR", shared.path());
    environment.set("HOME", home.path());
    const QString leaf = QFileInfo(SingleInstance::nameFor(data.path())).fileName();
    // Qt's own runtime folder's name is as well known; Qt made it just now.
    const QString runtime = QDir(shared.path()).filePath(QStringLiteral("runtime-root"));
    QDir(runtime).removeRecursively();

    Intruder intruder;
    intruder.folders = {localPath(runtime)};
    for (const QString &folder : {shared.path(), runtime}) {
        const QString socket = QDir(folder).filePath(leaf);
        intruder.sockets.push_back(localPath(socket));
        intruder.locks.push_back(localPath(socket + QStringLiteral(".lock")));
        intruder.locks.push_back(localPath(socket + QStringLiteral(".reader")));
    }
    // A lock of a process that runs, as a lock file names it.
    intruder.lockText = "1\n" + QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/1/exe"))).fileName().toStdString()
        + "\n" + QSysInfo::machineHostName().toStdString() + "\n";
    IntruderRun run(other);
    ASSERT_EQ(run.start(intruder), 2) << "the other user could not listen where this one would";

    const QString name = SingleInstance::nameFor(data.path());
    ASSERT_FALSE(name.isEmpty());
    QElapsedTimer clock;
    clock.start();
    SingleInstance reader(name);
    EXPECT_EQ(reader.claim({QStringLiteral("offer"), QStringLiteral("http://127.0.0.1/private.xml?token=secret")}),
              Claim::Listening)
        << name.toStdString();
    EXPECT_LT(clock.elapsed(), 5000) << "the start waited for another user's lock";
    EXPECT_EQ(run.told(), QByteArray());
}

// A socket in a folder that others may enter, or that another user owns, is
// not listened on: the claim is refused before anything is made there.
TEST_F(SingleInstanceTest, ASocketOutsideAFolderOnlyTheUserEntersIsRefused)
{
    OtherLocalUser other;
    if (!other.available())
        GTEST_SKIP() << other.reason().toStdString();
    struct Folder {
        const char *what;
        mode_t mode;
        bool others;
    };
    const Folder folders[] = {{"shared like /tmp", 01777, false}, {"readable by all", 0755, false},
                              {"another user's", 0700, true}};
    for (const Folder &made : folders) {
        QTemporaryDir folder;
        const QByteArray path = QFile::encodeName(folder.path());
        ASSERT_EQ(::chmod(path.constData(), made.mode), 0);
        if (made.others) {
            ASSERT_EQ(::chown(path.constData(), other.uid(), other.gid()), 0);
        }
        SingleInstance start(folder.filePath(QStringLiteral("reader")));
        EXPECT_EQ(start.claim({QStringLiteral("show")}), Claim::NoPrivateFolder) << made.what;
        EXPECT_EQ(start.refusedPath(), folder.path()) << made.what;
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList())
            << made.what;
    }
}

// Another user's lock in the user's own folder (only root can put it there):
// it is neither waited for nor taken, and the start says so.
TEST_F(SingleInstanceTest, ALockAnotherUserOwnsIsRefusedAtOnce)
{
    OtherLocalUser other;
    if (!other.available())
        GTEST_SKIP() << other.reason().toStdString();
    for (const QString &suffix : {QStringLiteral(".lock"), QStringLiteral(".reader")}) {
        const QString lock = name() + suffix;
        QFile planted(lock);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write("1\n" + QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/1/exe"))).fileName().toUtf8() + '\n'
                      + QSysInfo::machineHostName().toUtf8() + '\n');
        planted.close();
        ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), other.uid(), other.gid()), 0);
        QElapsedTimer clock;
        clock.start();
        SingleInstance start(name());
        EXPECT_EQ(start.claim({QStringLiteral("show")}), Claim::ForeignLock) << suffix.toStdString();
        EXPECT_EQ(start.refusedPath(), lock);
        EXPECT_LT(clock.elapsed(), 5000) << suffix.toStdString();
        EXPECT_TRUE(QFileInfo::exists(lock));
        ASSERT_TRUE(QFile::remove(lock));
    }
}

// A listener that another user runs, on the user's own name (root moved its
// socket there): the start writes it nothing.
TEST_F(SingleInstanceTest, AListenerAnotherUserRunsIsToldNothing)
{
    OtherLocalUser other;
    if (!other.available())
        GTEST_SKIP() << other.reason().toStdString();
    QTemporaryDir theirs;
    ASSERT_EQ(::chown(QFile::encodeName(theirs.path()).constData(), other.uid(), other.gid()), 0);
    const QString socket = QDir(theirs.path()).filePath(QStringLiteral("socket"));
    Intruder intruder;
    intruder.sockets = {localPath(socket)};
    IntruderRun run(other);
    ASSERT_EQ(run.start(intruder), 1);
    ASSERT_TRUE(QFile::rename(socket, name()));

    SingleInstance start(name());
    EXPECT_EQ(start.claim({QStringLiteral("offer"), QStringLiteral("http://127.0.0.1/private.xml?token=secret")}),
              Claim::ForeignListener);
    EXPECT_EQ(start.refusedPath(), name());
    EXPECT_EQ(run.told(), QByteArray());
}
#endif

} // namespace
} // namespace hyt::test
