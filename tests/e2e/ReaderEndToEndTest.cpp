#include "ProgramWindows.h"
#include "WindowPing.h"
#include "store/DatabaseView.h"
#include "support/HostileFeeds.h"
#include "support/LoopbackHttpServer.h"
#include "support/OtherLocalUser.h"
#include "support/PrivateDesktop.h"
#include "support/QtPrinters.h"
#include "support/RssBuilder.h"
#include "support/Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace hyt::test {
namespace {

const QString kSourceName = QStringLiteral("端到端");

// A child ends with the test even when ctest kills the test on its timeout,
// so no X server or program outlives it; given a number, it may open no more
// descriptors than that.
void tieToTest(QProcess &process, rlim_t descriptors = 0)
{
    process.setChildProcessModifier([descriptors] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (descriptors > 0) {
            const rlimit limit{descriptors, descriptors};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    });
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// A connection of the test's own to the program's database file.
class SideConnection {
public:
    explicit SideConnection(const QString &path)
        : m_name(QStringLiteral("e2e-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // The program writes while we read; wait for its lock rather than fail.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        m_open = db.open() && DatabaseView::installCaseFolding(db);
    }
    ~SideConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    bool isOpen() const { return m_open; }

    bool exec(const QString &sql, const QVariantList &values = {}, QVariant *lastId = nullptr)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec()) {
            m_error = query.lastError().text();
            return false;
        }
        if (lastId)
            *lastId = query.lastInsertId();
        return true;
    }

    // One column of every row, in the query's order.
    QStringList column(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        QStringList rows;
        if (!query.exec()) {
            m_error = query.lastError().text();
            return rows;
        }
        while (query.next())
            rows << query.value(0).toString();
        return rows;
    }

    std::string error() const { return m_error.toStdString(); }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

// The delivered program, its database and its address file in a folder of their own.
struct Installation {
    QTemporaryDir dir;
    QString folder, executable, database;
    QString sourceId;
    // The program's wait before its first pass, shortened from its ten
    // seconds; a test that must see the full wait sets none.
    QString firstPassDelayMs = QStringLiteral("2000");

    void make(const QString &feedAddress, const QString &bannerAddress)
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("home"))));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("runtime"))));
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        folder = dir.filePath(QStringLiteral("program"));
        ASSERT_TRUE(QDir().mkpath(folder));
        executable = folder + QStringLiteral("/hongyuetai");
        database = folder + QStringLiteral("/rss.mdb");
        ASSERT_TRUE(QFile::copy(QStringLiteral(HYT_EXECUTABLE), executable)) << "cannot copy " << HYT_EXECUTABLE;
        ASSERT_TRUE(QFile::copy(QStringLiteral(HYT_DELIVERED_DB), database)) << "cannot copy " << HYT_DELIVERED_DB;
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);

        {
            // The delivered sources are on the internet: none of them may be read here.
            SideConnection db(database);
            ASSERT_TRUE(db.isOpen());
            ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM rssid"))) << db.error();
            QVariant id;
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO rssid (bt, lj, gx, bs) VALUES (?, ?, -1, 0)"),
                                {kSourceName, feedAddress}, &id))
                << db.error();
            sourceId = id.toString();
            ASSERT_FALSE(sourceId.isEmpty());
        }

        QFile ini(folder + QStringLiteral("/hongyuetai.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Text));
        ini.write("[addresses]\nbanner=" + bannerAddress.toUtf8() + '\n');
    }

    // The reader starts in the tray.
    void hideAtStart()
    {
        SideConnection db(database);
        ASSERT_TRUE(db.exec(QStringLiteral("UPDATE csb SET cs = 1 WHERE csm = 'yc'"))) << db.error();
    }

    // Private home, configuration, cache and runtime folders; the desktop adds no proxy, so every load goes straight to the loopback server.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = dir.filePath(QStringLiteral("home"));
        const QString runtime = dir.filePath(QStringLiteral("runtime"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        if (!firstPassDelayMs.isEmpty())
            env.insert(QStringLiteral("HYT_FIRST_PASS_DELAY_MS"), firstPassDelayMs);
        return env;
    }
};

class Program {
public:
    ~Program() { stop(process); }
    QString output() { return QString::fromLocal8Bit(process.readAll()); }

    // Started on the test's desktop, its output kept for failure messages; it ends with the test.
    void start(const QString &executable, const QProcessEnvironment &desktop)
    {
        process.setProcessEnvironment(desktop);
        process.setProcessChannelMode(QProcess::MergedChannels);
        tieToTest(process, descriptorLimit);
        process.start(executable, {});
        ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
    }

    // SIGTERM, as a session's end sends it: the program must end at once, normally, with 0.
    void endByTermination()
    {
        process.terminate();
        ASSERT_TRUE(process.waitForFinished(10000))
            << "the program did not end within 10 s of SIGTERM:\n" << output().toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output().toStdString();
        EXPECT_EQ(process.exitCode(), 0) << output().toStdString();
    }

    QProcess process;
    rlim_t descriptorLimit = 0;
};

TEST(ReaderEndToEndTest, ReadsItsSourceOnTheDesktopAndEndsCleanlyWhenTerminated)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Response feed;
    feed.body = rssDocumentOf(kSourceName, 3);
    feed.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
    server.setResponse(QStringLiteral("/feed.xml"), feed);
    LoopbackHttpServer::Response banner;
    banner.body = "<html><body><p>banner</p></body></html>";
    banner.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    server.setResponse(QStringLiteral("/banner.html"), banner);

    Installation installed;
    ASSERT_NO_FATAL_FAILURE(installed.make(server.url(QStringLiteral("/feed.xml")), server.url(QStringLiteral("/banner.html"))));

    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();

    // Started from elsewhere, the program must still find the files beside it.
    const QString elsewhere = installed.dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    Program program;
    program.process.setWorkingDirectory(elsewhere);
    ASSERT_NO_FATAL_FAILURE(program.start(installed.executable, desktop.environment(installed.environment())));

    const QStringList expected{kSourceName + QStringLiteral("0"), kSourceName + QStringLiteral("1"),
                               kSourceName + QStringLiteral("2")};
    const QString titles = QStringLiteral("SELECT bt FROM newrss WHERE id = ? ORDER BY bt");
    QStringList stored;
    {
        SideConnection db(installed.database);
        ASSERT_TRUE(db.isOpen());
        waitUntil(
            [&] {
                if (program.process.state() == QProcess::NotRunning)
                    return true;
                stored = db.column(titles, {installed.sourceId});
                return stored == expected;
            },
            40s);
    }
    ASSERT_EQ(program.process.state(), QProcess::Running)
        << "the program ended early, exit code " << program.process.exitCode() << ":\n"
        << program.output().toStdString();
    ASSERT_EQ(stored, expected) << "program output:\n" << program.output().toStdString();
    EXPECT_GE(server.requestCount(QStringLiteral("/feed.xml")), 1);
    // The program asks for a feed of every format it reads.
    const QByteArray head = server.lastRequestHead(QStringLiteral("/feed.xml"));
    const qsizetype accept = head.indexOf("\r\nAccept: ");
    const QByteArray asked = accept < 0 ? QByteArray() : head.mid(accept, head.indexOf("\r\n", accept + 2) - accept);
    for (const char *type : {"application/rss+xml", "application/atom+xml", "application/rdf+xml", "application/feed+json",
                             "application/xml", "text/xml"})
        EXPECT_TRUE(asked.contains(type)) << type << " in " << head.toStdString();

    {
        // Another program that has the file open (a backup) keeps the log from
        // going with the reader's last connection: the reader merges it itself.
        SideConnection reading(installed.database);
        ASSERT_EQ(reading.column(titles, {installed.sourceId}), expected);
        ASSERT_NO_FATAL_FAILURE(program.endByTermination());
        // The file copied alone, as a backup or a move to another computer takes it.
        const QString alone = installed.dir.filePath(QStringLiteral("alone.mdb"));
        ASSERT_TRUE(QFile::copy(installed.database, alone));
        SideConnection copy(alone);
        EXPECT_EQ(copy.column(titles, {installed.sourceId}), expected) << "the items stayed in rss.mdb-wal";
    }

    SideConnection db(installed.database);
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.column(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(db.column(titles, {installed.sourceId}), expected);
}

// Ended while a pass is storing: the worker stops after the document in hand,
// every document is stored whole or not at all, and the file stays sound.
TEST(ReaderEndToEndTest, TerminatedInTheMiddleOfAPassItEndsCleanly)
{
    constexpr int kBigSources = 8;
    constexpr int kBigItems = 3000;
    LoopbackHttpServer server;
    LoopbackHttpServer::Response feed;
    feed.body = rssDocumentOf(kSourceName, 3);
    server.setResponse(QStringLiteral("/feed.xml"), feed);
    for (int i = 0; i < kBigSources; ++i) {
        LoopbackHttpServer::Response big;
        big.body = rssDocumentOf(QStringLiteral("大%1-").arg(i), kBigItems);
        server.setResponse(QStringLiteral("/big%1.xml").arg(i), big);
    }
    // The pass's last source answers long after the program has been ended.
    LoopbackHttpServer::Response late;
    late.body = rssDocumentOf(QStringLiteral("迟"), 3);
    late.delayMs = 60000;
    server.setResponse(QStringLiteral("/late.xml"), late);

    Installation installed;
    ASSERT_NO_FATAL_FAILURE(installed.make(server.url(QStringLiteral("/feed.xml")), server.url(QStringLiteral("/banner.html"))));
    {
        SideConnection db(installed.database);
        for (int i = 0; i < kBigSources; ++i) {
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO rssid (bt, lj, gx, bs) VALUES (?, ?, -1, 0)"),
                                {QStringLiteral("大%1").arg(i), server.url(QStringLiteral("/big%1.xml").arg(i))}))
                << db.error();
        }
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO rssid (bt, lj, gx, bs) VALUES (?, ?, -1, 0)"),
                            {QStringLiteral("迟"), server.url(QStringLiteral("/late.xml"))}))
            << db.error();
    }
    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    Program program;
    ASSERT_NO_FATAL_FAILURE(program.start(installed.executable, desktop.environment(installed.environment())));

    // The first big source stored: the others are being stored now.
    {
        SideConnection db(installed.database);
        waitUntil(
            [&] {
                return program.process.state() == QProcess::NotRunning
                    || db.column(QStringLiteral("SELECT count(*) FROM newrss WHERE bt LIKE ?"), {QStringLiteral("大0-%")})
                           == QStringList{QString::number(kBigItems)};
            },
            40s);
    }
    ASSERT_EQ(program.process.state(), QProcess::Running) << program.output().toStdString();
    ASSERT_NO_FATAL_FAILURE(program.endByTermination());

    SideConnection db(installed.database);
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.column(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    const QStringList perSource = db.column(
        QStringLiteral("SELECT r.bt || ':' || count(n.bt) FROM rssid r LEFT JOIN newrss n ON n.id = r.id "
                       "WHERE r.bt <> ? GROUP BY r.id ORDER BY r.id"),
        {kSourceName});
    ASSERT_EQ(perSource.size(), kBigSources + 1) << db.error();
    for (int i = 0; i < kBigSources; ++i) {
        const QString name = QStringLiteral("大%1:").arg(i);
        EXPECT_TRUE(perSource[i] == name + QStringLiteral("0") || perSource[i] == name + QString::number(kBigItems))
            << perSource[i].toStdString();
    }
    EXPECT_EQ(perSource.last(), QStringLiteral("迟:0"));
}

// The width and height in a PNG file's header, or an empty size.
QSize pngSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(24);
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return {};
    const auto number = [&](int at) {
        return (uchar(head[at]) << 24) | (uchar(head[at + 1]) << 16) | (uchar(head[at + 2]) << 8) | uchar(head[at + 3]);
    };
    return QSize(number(16), number(20));
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Starts the program, waits until its database holds the feed's items and
// `fetched` holds, and ends it.
void startAndRead(Program &program, const QProcessEnvironment &onDesktop, const QString &executable,
                  const QString &database, const QStringList &expected, const std::function<bool()> &fetched)
{
    ASSERT_NO_FATAL_FAILURE(program.start(executable, onDesktop));
    QStringList stored;
    waitUntil(
        [&] {
            if (program.process.state() == QProcess::NotRunning)
                return true;
            if (!QFileInfo::exists(database))
                return false;
            SideConnection db(database);
            stored = db.column(QStringLiteral("SELECT bt FROM newrss ORDER BY bt"));
            return stored == expected && fetched();
        },
        40s);
    ASSERT_EQ(program.process.state(), QProcess::Running) << program.output().toStdString();
    ASSERT_EQ(stored, expected) << "program output:\n" << program.output().toStdString();
    ASSERT_TRUE(fetched()) << "program output:\n" << program.output().toStdString();
    program.process.terminate();
    ASSERT_TRUE(program.process.waitForFinished(10000)) << program.output().toStdString();
    EXPECT_EQ(program.process.exitCode(), 0) << program.output().toStdString();
}

TEST(ReaderEndToEndTest, AnInstalledReaderKeepsItsDataInTheUsersDataFolder)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Response feed;
    feed.body = rssDocumentOf(kSourceName, 3);
    server.setResponse(QStringLiteral("/feed.xml"), feed);
    server.setResponse(QStringLiteral("/later.xml"), feed);

    Installation home;
    ASSERT_TRUE(QDir().mkpath(home.dir.filePath(QStringLiteral("home"))));
    ASSERT_TRUE(QDir().mkpath(home.dir.filePath(QStringLiteral("runtime"))));
    QFile::setPermissions(home.dir.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString prefix = home.dir.filePath(QStringLiteral("prefix"));
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(HYT_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(HYT_BUILD_DIR),
                                                      QStringLiteral("--prefix"), prefix});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    // What the desktop finds.
    const QString executable = prefix + QStringLiteral("/bin/hongyuetai");
    const QString delivered = prefix + QStringLiteral("/share/hongyuetai/rss.mdb");
    ASSERT_TRUE(QFileInfo(executable).isExecutable());
    ASSERT_TRUE(QFileInfo(delivered).isFile());
    EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("/share/hongyuetai/rss源地址.txt")).isFile());
    const QString entry = readText(prefix + QStringLiteral("/share/applications/hongyuetai.desktop"));
    for (const char *line : {"Type=Application", "Name=鸿阅台", "Exec=hongyuetai %u", "Icon=hongyuetai", "Categories=Network;News;",
                             "MimeType=application/rss+xml;application/atom+xml;application/feed+json;x-scheme-handler/feed;"})
        EXPECT_TRUE(entry.contains(QString::fromUtf8(line) + u'\n')) << line;
    EXPECT_TRUE(entry.contains(QStringLiteral("\nComment="))) << entry.toStdString();
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        EXPECT_EQ(pngSize(prefix + QStringLiteral("/share/icons/hicolor/%1x%1/apps/hongyuetai.png").arg(size)), QSize(size, size));

    // Its sources are on the internet: the test's install reads the loopback server instead.
    {
        SideConnection db(delivered);
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM rssid"))) << db.error();
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO rssid (bt, lj, gx, bs) VALUES (?, ?, -1, 0)"),
                            {kSourceName, server.url(QStringLiteral("/feed.xml"))}))
            << db.error();
    }
    const QString dataFolder = home.dir.filePath(QStringLiteral("home/.local/share/hongyuetai"));
    const QString database = dataFolder + QStringLiteral("/rss.mdb");
    {
        // The user's own settings file is read from the same folder.
        ASSERT_TRUE(QDir().mkpath(dataFolder));
        QFile ini(dataFolder + QStringLiteral("/hongyuetai.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[addresses]\nbanner=" + server.url(QStringLiteral("/banner.html")).toUtf8() + "\npromotionList="
                  + server.url(QStringLiteral("/promotions.xml")).toUtf8() + '\n');
    }

    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    const QStringList expected{kSourceName + QStringLiteral("0"), kSourceName + QStringLiteral("1"),
                               kSourceName + QStringLiteral("2")};
    {
        Program first;
        ASSERT_NO_FATAL_FAILURE(startAndRead(first, desktop.environment(home.environment()), executable, database, expected, [] { return true; }));
    }
    EXPECT_TRUE(QFileInfo(dataFolder + QStringLiteral("/rss源地址.txt")).isFile());
    EXPECT_FALSE(QFileInfo::exists(prefix + QStringLiteral("/bin/rss.mdb")));
    EXPECT_GE(server.requestCount(QStringLiteral("/banner.html")), 1);

    // A second start reads the user's database, not a new copy of the delivered one.
    {
        SideConnection db(delivered);
        ASSERT_TRUE(db.exec(QStringLiteral("UPDATE rssid SET lj = ?"), {server.url(QStringLiteral("/later.xml"))})) << db.error();
        EXPECT_EQ(db.column(QStringLiteral("SELECT count(*) FROM newrss")), QStringList{QStringLiteral("0")});
    }
    const int fetched = server.requestCount(QStringLiteral("/feed.xml"));
    {
        Program second;
        ASSERT_NO_FATAL_FAILURE(startAndRead(second, desktop.environment(home.environment()), executable, database, expected,
                                             [&] { return server.requestCount(QStringLiteral("/feed.xml")) > fetched; }));
    }
    EXPECT_EQ(server.requestCount(QStringLiteral("/later.xml")), 0);
}

// The feed's host cannot be reached: its items can only come through the
// proxy that hongyuetai.ini names.
TEST(ReaderEndToEndTest, ReadsThroughTheProxyItsSettingsFileNames)
{
    LoopbackHttpServer proxy;
    proxy.setFallback([](const QString &) {
        LoopbackHttpServer::Response answer;
        answer.body = rssDocumentOf(kSourceName, 3);
        return answer;
    });
    quint16 closedPort = 0;
    {
        LoopbackHttpServer closed;
        closedPort = closed.port();
    }
    const QString feed = QStringLiteral("http://127.0.0.2:%1/feed.xml").arg(closedPort);

    Installation installed;
    ASSERT_NO_FATAL_FAILURE(installed.make(feed, QStringLiteral("http://127.0.0.2:%1/banner.html").arg(closedPort)));
    {
        QFile ini(installed.folder + QStringLiteral("/hongyuetai.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append | QIODevice::Text));
        ini.write("[network]\nproxy=http://127.0.0.1:" + QByteArray::number(proxy.port()) + '\n');
    }
    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    const QStringList expected{kSourceName + QStringLiteral("0"), kSourceName + QStringLiteral("1"),
                               kSourceName + QStringLiteral("2")};
    Program program;
    ASSERT_NO_FATAL_FAILURE(startAndRead(program, desktop.environment(installed.environment()), installed.executable, installed.database, expected,
                                         [&] { return proxy.requestCount(QStringLiteral("/feed.xml")) > 0; }));
    EXPECT_TRUE(proxy.lastRequestHead(QStringLiteral("/feed.xml")).startsWith("GET " + feed.toUtf8() + " HTTP/1.1"))
        << proxy.lastRequestHead(QStringLiteral("/feed.xml")).toStdString();
}

// Whether the program's GUI thread keeps answering while it is being judged.
// The X server only forwards a ping; Qt answers it from the GUI thread's event
// loop, so a ping that no answer covers for `held` means that loop was held
// that long. Pings go out every quarter second, to every window the program
// has then, so a window made anew in between costs nothing.
class GuiWatch {
public:
    GuiWatch(const QString &display, std::chrono::milliseconds held)
        : m_ping(display)
        , m_held(held)
    {
    }

    bool isConnected() const { return m_ping.isConnected(); }

    // Call often. Only pings sent while `judging` count.
    void poll(qint64 pid, bool judging)
    {
        // Answers first: a stall of this test's own must not read as the program's.
        if (const std::uint32_t answer = m_ping.answered(); m_waitingFor && answer >= m_waitingFor) {
            m_waitingFor = 0;
            m_answeredWhileJudging = true;
        }
        if (!m_sincePing.isValid() || m_sincePing.elapsed() >= 250) {
            m_sincePing.start();
            const std::uint32_t sent = m_ping.send(pid);
            if (judging && sent && !m_waitingFor) {
                m_waitingFor = sent;
                m_waiting.start();
            }
        }
        m_wasHeld = m_wasHeld || (m_waitingFor && m_waiting.elapsed() > m_held.count());
    }

    bool wasHeld() const { return m_wasHeld; }
    // Some ping sent while judging was answered, and every one sent since.
    bool answeredWhileJudging() const { return m_answeredWhileJudging && !m_waitingFor; }

private:
    WindowPing m_ping;
    std::chrono::milliseconds m_held;
    std::uint32_t m_waitingFor = 0; // the first ping no answer has covered yet
    QElapsedTimer m_waiting, m_sincePing;
    bool m_answeredWhileJudging = false;
    bool m_wasHeld = false;
};

// Documents that once crashed or froze the reader, among ordinary sources, on
// the real program: it lives through the pass, stores what can be read, keeps
// answering the desktop and still ends cleanly.
TEST(ReaderEndToEndTest, HostileDocumentsNeitherCrashNorFreezeTheProgram)
{
    LoopbackHttpServer server;
    const auto serve = [&](const QString &path, const QByteArray &body, const QByteArray &contentType) {
        LoopbackHttpServer::Response response;
        response.body = body;
        response.headers = {{"Content-Type", contentType}};
        server.setResponse(path, response);
        return server.url(path);
    };
    Installation installed;
    ASSERT_NO_FATAL_FAILURE(installed.make(serve(QStringLiteral("/feed.xml"), rssDocumentOf(kSourceName, 3), "text/xml"),
                                           server.url(QStringLiteral("/banner.html"))));
    struct Source {
        QString name;
        QByteArray body;
        QByteArray contentType = "text/xml";
    };
    const QList<Source> sources{
        {QStringLiteral("deep"), deeplyNestedFeed(58000)},
        // Deep enough to overflow even an 8 MiB thread stack if element text were read recursively.
        {QStringLiteral("deeper"), deeplyNestedFeed(500000)},
        {QStringLiteral("blanks"), blanksInDeclarationFeed(300000)},
        {QStringLiteral("attributes"), manyAttributesFeed(80000)},
        {QStringLiteral("bomb"), entityBombFeed()},
        {QStringLiteral("gbk-sent-as-utf8"), undeclaredGbkFeed(), "text/xml; charset=utf-8"},
        {QStringLiteral("utf8-sent-as-gbk"), undeclaredUtf8Feed("经济新闻"), "text/xml; charset=gbk"},
        {QStringLiteral("after"), rssDocumentOf(QStringLiteral("after"), 3)},
    };
    {
        SideConnection db(installed.database);
        for (const Source &source : sources) {
            const QString address = serve(u'/' + source.name + QStringLiteral(".xml"), source.body, source.contentType);
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO rssid (bt, lj, gx, bs) VALUES (?, ?, -1, 0)"),
                                {source.name, address}))
                << db.error();
        }
    }
    // Each hostile document carries one item "hostile": read as nothing or read right.
    const QVariantList hostile{QStringLiteral("deep"), QStringLiteral("deeper"), QStringLiteral("blanks"),
                               QStringLiteral("attributes"), QStringLiteral("bomb")};
    const QString rows = QStringLiteral("SELECT r.bt || ':' || n.bt FROM newrss n JOIN rssid r ON r.id = n.id ");
    const QString readable = rows + QStringLiteral("WHERE r.bt NOT IN (?, ?, ?, ?, ?) ORDER BY r.id, n.bt");
    const QString misread = rows + QStringLiteral("WHERE r.bt IN (?, ?, ?, ?, ?) AND n.bt <> 'hostile'");
    const QStringList expected{
        kSourceName + u':' + kSourceName + u'0', kSourceName + u':' + kSourceName + u'1',
        kSourceName + u':' + kSourceName + u'2', QStringLiteral("gbk-sent-as-utf8:中文新闻标题"),
        QStringLiteral("utf8-sent-as-gbk:经济新闻"), QStringLiteral("after:after0"),
        QStringLiteral("after:after1"), QStringLiteral("after:after2"),
    };

    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    // Generous for an idle event loop on a loaded machine, and well below the
    // 8 to 18 s one of these documents once cost the thread that parsed it.
    constexpr auto kHeld = 5s;
    GuiWatch gui(desktop.display(), kHeld);
    ASSERT_TRUE(gui.isConnected()) << "cannot connect to " << desktop.display().toStdString();
    Program program;
    ASSERT_NO_FATAL_FAILURE(program.start(installed.executable, desktop.environment(installed.environment())));

    QStringList stored;
    {
        SideConnection db(installed.database);
        ASSERT_TRUE(db.isOpen());
        QElapsedTimer sinceLook;
        waitUntil(
            [&] {
                if (program.process.state() == QProcess::NotRunning)
                    return true;
                // The pass begins with its first source, a while after the start.
                const bool inPass = server.requestCount(QStringLiteral("/feed.xml")) > 0;
                gui.poll(program.process.processId(), inPass);
                if (gui.wasHeld())
                    return true;
                if (!sinceLook.isValid() || sinceLook.elapsed() >= 250) {
                    sinceLook.start();
                    stored = db.column(readable, hostile);
                }
                return stored == expected && gui.answeredWhileJudging();
            },
            50s);
    }
    ASSERT_EQ(program.process.state(), QProcess::Running)
        << "the program ended during the pass, "
        << (program.process.exitStatus() == QProcess::CrashExit ? "signal " : "exit code ") << program.process.exitCode()
        << ":\n"
        << program.output().toStdString();
    EXPECT_FALSE(gui.wasHeld()) << "a ping sent during the pass had no answer within "
                                << std::chrono::milliseconds(kHeld).count() << " ms: the GUI thread was held";
    EXPECT_TRUE(gui.answeredWhileJudging()) << "the pings sent during the pass were not answered";
    ASSERT_EQ(stored, expected) << "program output:\n" << program.output().toStdString();

    ASSERT_NO_FATAL_FAILURE(program.endByTermination());

    SideConnection db(installed.database);
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.column(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(db.column(readable, hostile), expected);
    EXPECT_EQ(db.column(misread, hostile), QStringList{});
}

// A second start with `arguments` ends within the wait with exit code 0 and
// says nothing in the terminal it was started from.
void expectHandedOver(const QString &executable, const QProcessEnvironment &onDesktop, const QStringList &arguments = {})
{
    QProcess second;
    second.setProcessEnvironment(onDesktop);
    second.setProcessChannelMode(QProcess::MergedChannels);
    tieToTest(second);
    second.start(executable, arguments);
    ASSERT_TRUE(second.waitForFinished(30000)) << "the second start is still running:\n" << second.readAll().toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    const QString said = QString::fromLocal8Bit(second.readAll());
    EXPECT_EQ(second.exitCode(), 0) << said.toStdString();
    EXPECT_EQ(said, QString());
}

// A reader installed to start in the tray, on a desktop of its own, its feed
// of three items on the loopback server.
struct TrayStart {
    LoopbackHttpServer server;
    Installation installed;
    PrivateDesktop desktop;
    QProcessEnvironment onDesktop;

    void make()
    {
        LoopbackHttpServer::Response feed;
        feed.body = rssDocumentOf(kSourceName, 3);
        server.setResponse(QStringLiteral("/feed.xml"), feed);
        ASSERT_NO_FATAL_FAILURE(installed.make(server.url(QStringLiteral("/feed.xml")), server.url(QStringLiteral("/banner.html"))));
        ASSERT_NO_FATAL_FAILURE(installed.hideAtStart());
        ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
        onDesktop = desktop.environment(installed.environment());
    }
};

// A second start on the same files hands its command line to the reader that
// runs and ends: one main window, one tray icon, and the reader's main window
// comes up (here after a hidden start); an address opens its sources window.
// A reader that was killed leaves its socket to the next start.
TEST(ReaderEndToEndTest, ASecondStartBringsUpTheRunningReaderAndEnds)
{
    TrayStart tray;
    ASSERT_NO_FATAL_FAILURE(tray.make());
    const Installation &installed = tray.installed;
    const QProcessEnvironment &onDesktop = tray.onDesktop;
    const ProgramWindows windows(tray.desktop);

    Program first;
    ASSERT_NO_FATAL_FAILURE(first.start(installed.executable, onDesktop));
    ASSERT_TRUE(waitUntil([&] { return first.process.state() != QProcess::Running || windows.trayIcons() == 1; }, 40s))
        << first.output().toStdString();
    ASSERT_EQ(first.process.state(), QProcess::Running) << first.output().toStdString();
    ASSERT_EQ(windows.viewable(windows.mainWindows()), 0) << "the hidden start showed its window";

    ASSERT_NO_FATAL_FAILURE(expectHandedOver(installed.executable, onDesktop));
    EXPECT_TRUE(waitUntil([&] { return windows.viewable(windows.mainWindows()) == 1; }, 20s))
        << "the running reader's main window did not come up";
    EXPECT_EQ(windows.mainWindows().size(), 1);
    EXPECT_EQ(windows.trayIcons(), 1);

    ASSERT_NO_FATAL_FAILURE(expectHandedOver(installed.executable, onDesktop, {QStringLiteral("feed://127.0.0.1:9/offered.xml")}));
    EXPECT_TRUE(waitUntil([&] { return windows.viewable(windows.named(QStringLiteral("RSS源"))) == 1; }, 20s))
        << "the address did not open the sources window";
    EXPECT_EQ(first.process.state(), QProcess::Running);

    // Killed: no orderly end removes its socket.
    first.process.kill();
    ASSERT_TRUE(first.process.waitForFinished(10000));
    ASSERT_TRUE(waitUntil([&] { return windows.trayIcons() == 0; }, 20s));
    Program next;
    ASSERT_NO_FATAL_FAILURE(next.start(installed.executable, onDesktop));
    EXPECT_TRUE(waitUntil([&] { return next.process.state() != QProcess::Running || windows.trayIcons() == 1; }, 40s));
    ASSERT_EQ(next.process.state(), QProcess::Running) << "a start after a crash did not become the reader:\n"
                                                       << next.output().toStdString();
    ASSERT_NO_FATAL_FAILURE(next.endByTermination());
}

// `--quit` ends the reader as its tray's 退出 does and returns once it has
// ended, its database whole; with no reader running it has nothing to wait for.
TEST(ReaderEndToEndTest, QuitEndsTheRunningReaderAndWaitsForIt)
{
    TrayStart tray;
    ASSERT_NO_FATAL_FAILURE(tray.make());
    const Installation &installed = tray.installed;
    const ProgramWindows windows(tray.desktop);
    Program reader;
    ASSERT_NO_FATAL_FAILURE(reader.start(installed.executable, tray.onDesktop));
    {
        SideConnection db(installed.database);
        waitUntil(
            [&] {
                return reader.process.state() != QProcess::Running
                    || (windows.trayIcons() == 1
                        && db.column(QStringLiteral("SELECT count(*) FROM newrss")) == QStringList{QStringLiteral("3")});
            },
            40s);
    }
    ASSERT_EQ(reader.process.state(), QProcess::Running) << reader.output().toStdString();

    const auto quit = [&] {
        QProcess command;
        command.setProcessEnvironment(tray.onDesktop);
        command.setProcessChannelMode(QProcess::MergedChannels);
        tieToTest(command);
        QElapsedTimer took;
        took.start();
        command.start(installed.executable, {QStringLiteral("--quit")});
        EXPECT_TRUE(command.waitForFinished(30000)) << "--quit is still running";
        EXPECT_EQ(command.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(command.exitCode(), 0) << command.readAll().toStdString();
        return took.elapsed();
    };
    quit();
    // Ended, or a zombie its parent has yet to reap.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(reader.process.processId()));
    const QByteArray state = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
    EXPECT_TRUE(state.isEmpty() || state.mid(state.lastIndexOf(')') + 2, 1) == "Z") << "--quit returned while the reader runs";
    ASSERT_TRUE(reader.process.waitForFinished(10000));
    EXPECT_EQ(reader.process.exitStatus(), QProcess::NormalExit) << reader.output().toStdString();
    EXPECT_EQ(reader.process.exitCode(), 0) << reader.output().toStdString();
    EXPECT_EQ(windows.trayIcons(), 0);
    {
        SideConnection db(installed.database);
        ASSERT_TRUE(db.isOpen());
        EXPECT_EQ(db.column(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
        EXPECT_EQ(db.column(QStringLiteral("SELECT count(*) FROM newrss")), QStringList{QStringLiteral("3")});
    }
    EXPECT_LT(quit(), 10000) << "with no reader, --quit waited for one";
}

// `--quit` ends the reader on Qt's offscreen platform, with no desktop at all:
// in the tray, and with its window shown and the autostart question open.
TEST(ReaderEndToEndTest, QuitEndsTheReaderOnQtsOffscreenPlatform)
{
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "in the tray" : "shown, the autostart question open");
        LoopbackHttpServer server;
        LoopbackHttpServer::Response feed;
        feed.body = rssDocumentOf(kSourceName, 3);
        server.setResponse(QStringLiteral("/feed.xml"), feed);
        Installation installed;
        ASSERT_NO_FATAL_FAILURE(installed.make(server.url(QStringLiteral("/feed.xml")), server.url(QStringLiteral("/banner.html"))));
        if (hidden) {
            ASSERT_NO_FATAL_FAILURE(installed.hideAtStart());
        }
        QProcessEnvironment offscreen = installed.environment();
        offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"})
            offscreen.remove(QLatin1String(name));
        Program reader;
        QElapsedTimer running;
        running.start();
        ASSERT_NO_FATAL_FAILURE(reader.start(installed.executable, offscreen));
        {
            // Its pass stored, and past the three seconds after which it asks about autostart.
            SideConnection db(installed.database);
            waitUntil(
                [&] {
                    return reader.process.state() != QProcess::Running
                        || (running.elapsed() > 4000
                            && db.column(QStringLiteral("SELECT count(*) FROM newrss")) == QStringList{QStringLiteral("3")});
                },
                40s);
        }
        ASSERT_EQ(reader.process.state(), QProcess::Running) << reader.output().toStdString();

        QProcess command;
        command.setProcessEnvironment(offscreen);
        command.setProcessChannelMode(QProcess::MergedChannels);
        tieToTest(command);
        command.start(installed.executable, {QStringLiteral("--quit")});
        ASSERT_TRUE(command.waitForFinished(30000)) << "--quit is still running";
        EXPECT_EQ(command.exitCode(), 0) << command.readAll().toStdString();
        ASSERT_TRUE(reader.process.waitForFinished(10000)) << "the reader did not end:\n" << reader.output().toStdString();
        EXPECT_EQ(reader.process.exitStatus(), QProcess::NormalExit) << reader.output().toStdString();
        EXPECT_EQ(reader.process.exitCode(), 0) << reader.output().toStdString();
    }
}

// The web engine's processes below a process, read from /proc.
int webEngineProcessesBelow(qint64 pid)
{
    int count = 0;
    QList<qint64> waiting{pid};
    while (!waiting.isEmpty()) {
        const qint64 parent = waiting.takeLast();
        for (const QString &task : QDir(QStringLiteral("/proc/%1/task").arg(parent)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(parent).arg(task));
            if (!children.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &child : children.readAll().split(' ')) {
                if (child.trimmed().isEmpty())
                    continue;
                const qint64 id = child.trimmed().toLongLong();
                waiting << id;
                QFile command(QStringLiteral("/proc/%1/cmdline").arg(id));
                if (command.open(QIODevice::ReadOnly) && command.readAll().contains("QtWebEngineProcess"))
                    ++count;
            }
        }
    }
    return count;
}

// In the tray the reader runs no web engine and loads no banner, however long
// it has run; the window's first show makes the pane, which loads the banner.
TEST(ReaderEndToEndTest, AHiddenStartRunsNoWebEngineUntilTheWindowIsShown)
{
    TrayStart tray;
    // However long it has run: the program's own wait before its first pass.
    tray.installed.firstPassDelayMs.clear();
    ASSERT_NO_FATAL_FAILURE(tray.make());
    LoopbackHttpServer::Response banner;
    banner.body = "<html><body><p>banner</p></body></html>";
    banner.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    tray.server.setResponse(QStringLiteral("/banner.html"), banner);
    const Installation &installed = tray.installed;
    const LoopbackHttpServer &server = tray.server;
    const ProgramWindows windows(tray.desktop);

    Program program;
    ASSERT_NO_FATAL_FAILURE(program.start(installed.executable, tray.onDesktop));
    // Up in the tray with its first pass stored: well past everything a start does.
    {
        SideConnection db(installed.database);
        ASSERT_TRUE(db.isOpen());
        ASSERT_TRUE(waitUntil(
            [&] {
                return program.process.state() != QProcess::Running
                    || (windows.trayIcons() == 1
                        && db.column(QStringLiteral("SELECT count(*) FROM newrss WHERE id = ?"), {installed.sourceId})
                               == QStringList{QStringLiteral("3")});
            },
            40s));
    }
    ASSERT_EQ(program.process.state(), QProcess::Running) << program.output().toStdString();
    ASSERT_EQ(windows.viewable(windows.mainWindows()), 0) << "the hidden start showed its window";
    EXPECT_EQ(webEngineProcessesBelow(program.process.processId()), 0) << "a web engine runs for a pane nobody sees";
    EXPECT_EQ(server.requestCount(QStringLiteral("/banner.html")), 0);

    ASSERT_NO_FATAL_FAILURE(expectHandedOver(installed.executable, tray.onDesktop));
    EXPECT_TRUE(waitUntil([&] { return windows.viewable(windows.mainWindows()) == 1; }, 20s))
        << "the main window did not come up";
    EXPECT_TRUE(waitUntil([&] { return server.requestCount(QStringLiteral("/banner.html")) >= 1; }, 60s))
        << "the shown window did not load its banner:\n" << program.output().toStdString();
    EXPECT_GE(webEngineProcessesBelow(program.process.processId()), 1);
    ASSERT_NO_FATAL_FAILURE(program.endByTermination());
}

// An OPML list of `count` feeds on the loopback address, which no pass reads (none is ticked).
QString writeOpml(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("<?xml version=\"1.0\"?><opml version=\"2.0\" xmlns:h=\"urn:hongyuetai:opml\"><head/><body>\n");
    for (int i = 0; i < count; ++i)
        file.write(QStringLiteral("<outline text=\"源%1\" xmlUrl=\"http://127.0.0.1:9/%1.xml\" h:update=\"0\"/>\n")
                       .arg(i)
                       .toUtf8());
    file.write("</body></opml>\n");
    return path;
}

// A reader in the tray whose sources window the user opens (a second start
// with an address) and imports an OPML list from, by its list's menu and
// the file dialog, as a user does.
class OpmlImportOnTheDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(tray.make());
        windows.emplace(tray.desktop);
        ASSERT_NO_FATAL_FAILURE(program.start(tray.installed.executable, tray.onDesktop));
        ASSERT_TRUE(waitUntil([&] { return program.process.state() != QProcess::Running || windows->trayIcons() == 1; }, 40s))
            << program.output().toStdString();
        ASSERT_EQ(program.process.state(), QProcess::Running) << program.output().toStdString();
    }

    void openSources()
    {
        ASSERT_NO_FATAL_FAILURE(expectHandedOver(tray.installed.executable, tray.onDesktop,
                                                 {QStringLiteral("feed://127.0.0.1:9/offered.xml")}));
        ASSERT_TRUE(waitUntil([&] { return !windows->viewableOwned(QStringLiteral("RSS源")).isEmpty(); }, 20s))
            << "the sources window did not come up";
        sources = windows->viewableOwned(QStringLiteral("RSS源")).first();
    }

    // Chooses 导入OPML… in the list's menu, and `file` in the dialog.
    void import(const QString &file)
    {
        ASSERT_EQ(windows->act({QStringLiteral("windowactivate"), QStringLiteral("--sync"), sources}), 0);
        ASSERT_EQ(windows->act({QStringLiteral("mousemove"), QStringLiteral("--window"), sources, QStringLiteral("150"),
                               QStringLiteral("200"), QStringLiteral("click"), QStringLiteral("3")}), 0);
        QTest::qWait(700);
        ASSERT_EQ(windows->act({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("Down"),
                               QStringLiteral("Return")}), 0);
        ASSERT_TRUE(waitUntil([&] { return !windows->viewableOwned(QStringLiteral("导入OPML")).isEmpty(); }, 20s))
            << "the file dialog did not come up";
        QTest::qWait(500);
        ASSERT_EQ(windows->act({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), file}), 0);
        ASSERT_EQ(windows->act({QStringLiteral("key"), QStringLiteral("Return")}), 0);
        ASSERT_TRUE(waitUntil([&] { return windows->viewableOwned(QStringLiteral("导入OPML")).isEmpty(); }, 20s))
            << "the file dialog did not close";
    }

    // A box of the sources window's own (the main window's autostart question is none).
    bool reportShown()
    {
        return waitUntil([&] { return !windows->viewableOwnedBy(QStringLiteral("鸿阅台"), sources).isEmpty(); }, 30s);
    }

    int storedSources()
    {
        SideConnection db(tray.installed.database);
        return db.column(QStringLiteral("SELECT count(*) FROM rssid")).value(0).toInt();
    }

    TrayStart tray;
    std::optional<ProgramWindows> windows;
    Program program;
    QString sources;
};

// Ending the reader (the session's end) while the import's report is up ends it cleanly.
TEST_F(OpmlImportOnTheDesktop, EndingTheReaderWithTheReportUpEndsItCleanly)
{
    const QString list = writeOpml(tray.installed.dir.filePath(QStringLiteral("list.opml")), 3);
    ASSERT_NO_FATAL_FAILURE(openSources());
    ASSERT_NO_FATAL_FAILURE(import(list));
    ASSERT_TRUE(reportShown()) << program.output().toStdString();
    ASSERT_NO_FATAL_FAILURE(program.endByTermination());
    EXPECT_EQ(storedSources(), 4);
}

// The window closed (Esc) just after the file is chosen: the import is stored
// all the same, and told when the window opens again.
TEST_F(OpmlImportOnTheDesktop, ClosingTheWindowDuringAnImportStillStoresAndTellsIt)
{
    // Long enough to read and store that the Esc comes first.
    constexpr int kFeeds = 40000;
    const QString list = writeOpml(tray.installed.dir.filePath(QStringLiteral("list.opml")), kFeeds);
    ASSERT_NO_FATAL_FAILURE(openSources());
    ASSERT_NO_FATAL_FAILURE(import(list));
    ASSERT_EQ(windows->act({QStringLiteral("windowactivate"), QStringLiteral("--sync"), sources, QStringLiteral("key"),
                            QStringLiteral("Escape")}), 0);
    ASSERT_TRUE(waitUntil([&] { return windows->viewableOwned(QStringLiteral("RSS源")).isEmpty(); }, 20s))
        << "the sources window did not close";
    EXPECT_TRUE(waitUntil([&] { return storedSources() == kFeeds + 1; }, 60s)) << storedSources();
    ASSERT_NO_FATAL_FAILURE(openSources());
    EXPECT_TRUE(reportShown()) << "the import was not told";
    ASSERT_NO_FATAL_FAILURE(program.endByTermination());
}

// The reader's socket in the runtime folder, once it listens.
QString readerSocket(const Installation &installed)
{
    const QDir runtime(installed.dir.filePath(QStringLiteral("runtime")));
    for (const QFileInfo &entry : runtime.entryInfoList({QStringLiteral("hongyuetai-*")}, QDir::System)) {
        if (entry.suffix().isEmpty())
            return entry.filePath();
    }
    return {};
}

// Connections that never send their line, held open by the test; kept up,
// each that the reader closes is made again, as by a client that keeps coming back.
class IdleConnections {
public:
    IdleConnections(const QString &path, int count)
    {
        m_address.sun_family = AF_UNIX;
        const QByteArray bytes = QFile::encodeName(path);
        std::memcpy(m_address.sun_path, bytes.constData(), std::min<size_t>(bytes.size(), sizeof(m_address.sun_path) - 1));
        for (int i = 0; i < count; ++i)
            m_fds.push_back(connectOne());
    }
    ~IdleConnections()
    {
        for (int fd : m_fds)
            ::close(fd);
    }
    void keepUp()
    {
        for (int &fd : m_fds) {
            pollfd ready{fd, POLLIN, 0};
            char byte = 0;
            if (::poll(&ready, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0) {
                ::close(fd);
                fd = connectOne();
            }
        }
    }
    int made() const { return m_made; }

private:
    // Not waiting for a full backlog: the next round tries again.
    int connectOne()
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&m_address), sizeof(m_address)) == 0)
            ++m_made;
        return fd;
    }

    sockaddr_un m_address{};
    std::vector<int> m_fds;
    int m_made = 0;
};

// 2,000 connections of the user's own that never send their line, kept up
// through the first pass and then held, against a reader with a desktop's
// usual 1,024 descriptors: the pass stores the whole feed and a start hands
// over to it.
TEST(ReaderEndToEndTest, IdleConnectionsLeaveThePassWholeAndTheNextStartHandingOver)
{
    TrayStart tray;
    ASSERT_NO_FATAL_FAILURE(tray.make());
    const Installation &installed = tray.installed;
    const ProgramWindows windows(tray.desktop);
    // The test holds the 2,000 itself: its own soft limit goes up to them, within the hard one.
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_cur < 4096 && own.rlim_max >= 4096) {
        own.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
    }
    ASSERT_GE(own.rlim_cur, rlim_t(4096)) << "the hard descriptor limit is below 4,096";

    Program reader;
    reader.descriptorLimit = 1024;
    ASSERT_NO_FATAL_FAILURE(reader.start(installed.executable, tray.onDesktop));
    ASSERT_TRUE(waitUntil([&] { return reader.process.state() != QProcess::Running || windows.trayIcons() == 1; }, 40s))
        << reader.output().toStdString();
    const QString socket = readerSocket(installed);
    ASSERT_FALSE(socket.isEmpty());
    IdleConnections idle(socket, 2000);

    QStringList stored;
    {
        SideConnection db(installed.database);
        ASSERT_TRUE(db.isOpen());
        waitUntil(
            [&] {
                idle.keepUp();
                stored = db.column(QStringLiteral("SELECT bt FROM newrss WHERE id = ? ORDER BY bt"), {installed.sourceId});
                return reader.process.state() != QProcess::Running || stored.size() == 3;
            },
            40s);
    }
    ASSERT_EQ(reader.process.state(), QProcess::Running) << reader.output().toStdString();
    EXPECT_EQ(stored, (QStringList{kSourceName + QStringLiteral("0"), kSourceName + QStringLiteral("1"),
                                   kSourceName + QStringLiteral("2")}))
        << reader.output().toStdString();
    EXPECT_GE(idle.made(), 2000);

    ASSERT_NO_FATAL_FAILURE(expectHandedOver(installed.executable, tray.onDesktop));
    EXPECT_TRUE(waitUntil([&] { return windows.viewable(windows.mainWindows()) == 1; }, 20s))
        << "the running reader's main window did not come up:\n" << reader.output().toStdString();
    EXPECT_EQ(windows.trayIcons(), 1);
    ASSERT_NO_FATAL_FAILURE(reader.endByTermination());
}

// A lock in the runtime folder that another user owns (root put it there):
// the start does not wait for it, says why on standard error and in a box,
// and ends with 1 once the box is closed.
TEST(ReaderEndToEndTest, ALockAnotherUserOwnsIsRefusedWithAMessage)
{
    OtherLocalUser other;
    if (!other.available())
        GTEST_SKIP() << other.reason().toStdString();
    TrayStart tray;
    ASSERT_NO_FATAL_FAILURE(tray.make());
    const Installation &installed = tray.installed;
    const ProgramWindows windows(tray.desktop);

    QString socket;
    {
        Program first;
        ASSERT_NO_FATAL_FAILURE(first.start(installed.executable, tray.onDesktop));
        ASSERT_TRUE(waitUntil([&] { return first.process.state() != QProcess::Running || windows.trayIcons() == 1; }, 40s));
        socket = readerSocket(installed);
        ASSERT_NO_FATAL_FAILURE(first.endByTermination());
    }
    ASSERT_FALSE(socket.isEmpty());
    const QString lock = socket + QStringLiteral(".lock");
    {
        QFile planted(lock);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        // A lock of a process that runs, as a lock file names it.
        planted.write("1\n" + QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/1/exe"))).fileName().toUtf8() + '\n'
                      + QSysInfo::machineHostName().toUtf8() + '\n');
    }
    ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), other.uid(), other.gid()), 0);

    Program refused;
    ASSERT_NO_FATAL_FAILURE(refused.start(installed.executable, tray.onDesktop));
    QStringList boxes;
    ASSERT_TRUE(waitUntil(
        [&] {
            boxes = windows.named(QStringLiteral("鸿阅台"));
            return refused.process.state() != QProcess::Running || windows.viewable(boxes) == 1;
        },
        10s))
        << "no message box within 10 s:\n" << refused.output().toStdString();
    ASSERT_EQ(refused.process.state(), QProcess::Running) << refused.output().toStdString();
    EXPECT_EQ(windows.trayIcons(), 0);
    QProcessEnvironment onDisplay = QProcessEnvironment::systemEnvironment();
    onDisplay.insert(QStringLiteral("DISPLAY"), tray.desktop.display());
    QProcess key;
    key.setProcessEnvironment(onDisplay);
    key.start(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), boxes.first(),
                                          QStringLiteral("key"), QStringLiteral("Return")});
    key.waitForFinished(10000);
    ASSERT_TRUE(refused.process.waitForFinished(10000)) << "the box did not close";
    EXPECT_EQ(refused.process.exitCode(), 1);
    const QString said = refused.output();
    EXPECT_TRUE(said.contains(QStringLiteral("鸿阅台没有启动：锁文件“%1”属于别的用户。").arg(lock))) << said.toStdString();
    EXPECT_TRUE(QFileInfo::exists(lock));
}

} // namespace
} // namespace hyt::test
