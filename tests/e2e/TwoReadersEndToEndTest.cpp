#include "ProgramDatabase.h"
#include "ProgramWindows.h"
#include "platform/KeychainCredentialStore.h"
#include "store/SyncAccountFile.h"
#include "support/CredentialCalls.h"
#include "support/LoopbackHttpServer.h"
#include "support/PrivateDesktop.h"
#include "support/PrivateSecretService.h"
#include "support/QtPrinters.h"
#include "support/RssBuilder.h"
#include "support/TtRssServer.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>
#include <sys/prctl.h>

using namespace std::chrono_literals;

namespace hyt::test {
namespace {

const QString kAdded = QStringLiteral("http://feeds.test/both.xml");
const QString kFirstTitle = QStringLiteral("两地新闻：第一条");
const QString kSecondTitle = QStringLiteral("两地新闻：第二条");
const QString kFirstLink = QStringLiteral("http://feeds.test/both/1");

// One reader as its user has it: a copy of the program in a folder of its own
// (rss.mdb and the account file beside it), in the tray of a desktop of its
// own, with a private home. Besides the account it has one source the server
// refuses (a loopback address), which every pass fetches directly: the
// requests for it count the reader's passes.
class Reader {
public:
    Reader(const QString &name, LoopbackHttpServer &local)
        : localTitle(name + QStringLiteral("本地新闻"))
        , m_local(local)
        , m_passPath(QStringLiteral("/%1.xml").arg(QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex())))
    {
        LoopbackHttpServer::Response feed;
        feed.body = rssDocument({{localTitle, QStringLiteral("http://local.test/%1").arg(name), {}, {}}}, name);
        m_local.setResponse(m_passPath, feed);
    }

    ~Reader()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
    }

    void install(const SyncAccountFile::Account &account)
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString folder = m_dir.filePath(QStringLiteral("program"));
        for (const QString &sub : {QStringLiteral("program"), QStringLiteral("home"), QStringLiteral("runtime"), QStringLiteral("bin")})
            ASSERT_TRUE(QDir().mkpath(m_dir.filePath(sub)));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_executable = folder + QStringLiteral("/hongyuetai");
        database = folder + QStringLiteral("/rss.mdb");
        ASSERT_TRUE(QFile::copy(QStringLiteral(HYT_EXECUTABLE), m_executable));
        ASSERT_TRUE(QFile::copy(QStringLiteral(HYT_DELIVERED_DB), database));
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        {
            const QString name = QStringLiteral("two-readers-setup-") + QUuid::createUuid().toString(QUuid::Id128);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(database);
                ASSERT_TRUE(db.open());
                QSqlQuery query(db);
                // The delivered sources are on the internet: none of them may be read here.
                ASSERT_TRUE(query.exec(QStringLiteral("DELETE FROM rssid")));
                ASSERT_TRUE(query.prepare(QStringLiteral("INSERT INTO rssid (bt, lj, gx, bs) VALUES (?, ?, -1, 0)")));
                query.addBindValue(QStringLiteral("本地"));
                query.addBindValue(passAddress());
                ASSERT_TRUE(query.exec());
                // In the tray at start, as the reader usually is.
                ASSERT_TRUE(query.exec(QStringLiteral("UPDATE csb SET cs = 1 WHERE csm = 'yc'")));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
        QFile ini(folder + QStringLiteral("/hongyuetai.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Text));
        ini.write("[addresses]\nbanner=" + m_local.url(QStringLiteral("/banner.html")).toUtf8()
                  + "\npromotionList=" + m_local.url(QStringLiteral("/promotions.txt")).toUtf8() + '\n');
        ini.close();
        ASSERT_TRUE(SyncAccountFile(database).save(account));
        // The desktop's handler for web links notes what it was given.
        QFile opener(m_dir.filePath(QStringLiteral("bin/xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened\"\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The desktop, and the program started on it; the feeds on made-up host
    // names go through `proxy` as the system's proxy, loopback straight.
    void start(quint16 proxy)
    {
        ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
        windows.emplace(desktop);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = m_dir.filePath(QStringLiteral("home"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("PATH"), m_dir.filePath(QStringLiteral("bin")) + u':' + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("HYT_FIRST_PASS_DELAY_MS"), QStringLiteral("500"));
        env.insert(QStringLiteral("HYT_PASS_INTERVAL_MS"), QStringLiteral("500"));
        m_env = desktop.environment(env);
        // The desktop leaves out every session bus and proxy: the program's bus is the one with the keyring.
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
        m_env.insert(QStringLiteral("http_proxy"), QStringLiteral("http://127.0.0.1:%1").arg(proxy));
        m_program.setProcessEnvironment(m_env);
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        m_program.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_program.start(m_executable, {});
        ASSERT_TRUE(m_program.waitForStarted(10000));
    }

    // The question a first start asks three seconds in (开机自动启动), turned
    // down with Esc; the main window is in the tray, so the only window
    // titled like the program is that box.
    void declineAutostart()
    {
        ASSERT_TRUE(waitUntil([&] { return !boxes().isEmpty() || !running(); }, 30s)) << output();
        ASSERT_TRUE(running()) << output();
        ASSERT_EQ(act({QStringLiteral("windowactivate"), QStringLiteral("--sync"), boxes().first(), QStringLiteral("key"),
                       QStringLiteral("Escape")}), 0);
        ASSERT_TRUE(waitUntil([&] { return boxes().isEmpty(); }, 10s));
    }

    // A second start of the same copy with `arguments`: it hands them to the reader and ends.
    void startAgain(const QStringList &arguments)
    {
        QProcess second;
        second.setProcessEnvironment(m_env);
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        second.start(m_executable, arguments);
        ASSERT_TRUE(second.waitForFinished(30000));
        ASSERT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    }

    // The one viewable window titled `title` besides the main window, once it is up.
    QString waitForWindow(const QString &title)
    {
        QString window;
        waitUntil([&] {
            window = windows->viewableOwned(title).value(0);
            return !window.isEmpty();
        }, 20s);
        return window;
    }

    QString waitForMainWindow()
    {
        QString window;
        waitUntil([&] {
            const QStringList main = windows->mainWindows();
            window = main.size() == 1 && windows->viewable(main) == 1 ? main.first() : QString();
            return !window.isEmpty();
        }, 20s);
        return window;
    }

    int act(const QStringList &arguments) const { return windows->act(arguments); }

    // A pass fetches the local source after its sync has stored what it brought.
    int passes() const { return m_local.requestCount(m_passPath); }
    // Returns once `count` passes that began after this call have synced: the
    // pass under way may have synced before the call, the next cannot have.
    bool passesFromNow(int count)
    {
        const int now = passes();
        return waitUntil([&] { return passes() > now + count || !running(); }, 60s) && running();
    }
    bool nextPass() { return passesFromNow(1); }

    QStringList column(const QString &sql, const QVariantList &values = {}) const { return readColumn(database, sql, values); }
    QStringList sources() const { return column(QStringLiteral("SELECT lj FROM rssid")); }
    QStringList titles() const { return column(QStringLiteral("SELECT bt FROM newrss")); }
    QStringList viewed() const { return column(QStringLiteral("SELECT bt FROM newrss WHERE abs(kk) = 1")); }
    QString passAddress() const { return m_local.url(m_passPath); }

    QStringList opened() const
    {
        QFile file(m_dir.filePath(QStringLiteral("bin/opened")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList{};
    }

    bool running() const { return m_program.state() == QProcess::Running; }
    std::string output() { return QString::fromLocal8Bit(m_program.readAll()).toStdString(); }

    void endByTermination()
    {
        m_program.terminate();
        ASSERT_TRUE(m_program.waitForFinished(10000)) << output();
        EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit) << output();
        EXPECT_EQ(m_program.exitCode(), 0) << output();
    }

    QString database;
    PrivateDesktop desktop;
    std::optional<ProgramWindows> windows;
    const QString localTitle;

private:
    QStringList boxes() const
    {
        QStringList shown;
        for (const QString &window : windows->named(QStringLiteral("鸿阅台"))) {
            if (windows->viewable({window}) == 1)
                shown << window;
        }
        return shown;
    }

    LoopbackHttpServer &m_local;
    const QString m_passPath;
    QTemporaryDir m_dir;
    QString m_executable;
    QProcessEnvironment m_env;
    QProcess m_program;
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Two copies of the real program, each with its own data folder and its own
// desktop, following one account on a private Tiny Tiny RSS, a pass every
// half second: what the user does in one is in the other after its next
// pass, through the windows as the user works them, and ten passes each
// double nothing, here or there.
TEST(TwoReadersEndToEndTest, FollowEachOtherThroughTheServerAndDoubleNothing)
{
    PrivateSecretService &secrets = PrivateSecretService::instance();
    ASSERT_TRUE(secrets.startKeyring()) << secrets.error().toStdString();
    std::unique_ptr<TtRssServer> server;
    try {
        server = std::make_unique<TtRssServer>();
    } catch (const std::exception &e) {
        GTEST_FAIL() << "the sync server cannot start: " << e.what();
    }
    LoopbackHttpServer::Response both;
    both.body = rssDocument({{kFirstTitle, kFirstLink, QStringLiteral("Mon, 04 Jan 2027 08:00:00 GMT"), {}},
                             {kSecondTitle, QStringLiteral("http://feeds.test/both/2"), QStringLiteral("Mon, 04 Jan 2027 09:00:00 GMT"), {}}},
                            QStringLiteral("两地新闻"));
    both.headers = {{"Content-Type", "application/rss+xml"}};
    server->feeds().setResponse(QStringLiteral("/both.xml"), both);
    const auto subscriptions = [&] {
        return server->sql(QStringLiteral("SELECT feed_url FROM ttrss_feeds WHERE owner_uid = 1 ORDER BY feed_url"))
            .split(u'\n', Qt::SkipEmptyParts);
    };

    KeychainCredentialStore keychain{QStringLiteral("hongyuetai")};
    ASSERT_EQ(CredentialCalls(keychain).write(SyncAccountFile::passwordKey(), QString::fromLatin1(TtRssServer::kPassword)).failure,
              CredentialResult::Failure::None);
    const SyncAccountFile::Account account{server->address(), QString::fromLatin1(TtRssServer::kUser)};
    LoopbackHttpServer local;
    Reader a(QStringLiteral("甲地"), local);
    Reader b(QStringLiteral("乙地"), local);
    for (Reader *reader : {&a, &b}) {
        ASSERT_NO_FATAL_FAILURE(reader->install(account));
        ASSERT_NO_FATAL_FAILURE(reader->start(server->feeds().port()));
    }
    for (Reader *reader : {&a, &b})
        ASSERT_NO_FATAL_FAILURE(reader->declineAutostart());

    // Added in A as a user adds a feed: its address handed to the running
    // reader, which puts it in the sources window, and Enter there.
    ASSERT_NO_FATAL_FAILURE(a.startAgain({kAdded}));
    const QString aSources = a.waitForWindow(QStringLiteral("RSS源"));
    ASSERT_FALSE(aSources.isEmpty()) << "the sources window did not come up";
    ASSERT_EQ(a.act({QStringLiteral("windowactivate"), QStringLiteral("--sync"), aSources, QStringLiteral("key"), QStringLiteral("Return")}), 0);
    ASSERT_TRUE(waitUntil([&] { return a.sources().contains(kAdded); }, 20s)) << a.output();
    ASSERT_TRUE(a.nextPass()) << a.output();
    EXPECT_EQ(subscriptions(), QStringList{kAdded});
    // The server's own update job fetches it.
    server->updateFeeds();
    ASSERT_TRUE(b.nextPass()) << b.output();
    EXPECT_EQ(b.sources(), sorted({b.passAddress(), kAdded}));
    EXPECT_EQ(b.column(QStringLiteral("SELECT gx FROM rssid WHERE lj = ?"), {kAdded}), QStringList{QStringLiteral("-1")});
    EXPECT_EQ(b.titles(), sorted({b.localTitle, kFirstTitle, kSecondTitle}));

    // Opened in B: the reader brought up, RSS源 (Alt+R), the source chosen
    // (the list's last row: Home, End, Space), the sources window closed, and the first
    // item of the news list opened (Home, Enter).
    ASSERT_NO_FATAL_FAILURE(b.startAgain({}));
    const QString bMain = b.waitForMainWindow();
    ASSERT_FALSE(bMain.isEmpty()) << "the main window did not come up";
    ASSERT_EQ(b.act({QStringLiteral("windowactivate"), QStringLiteral("--sync"), bMain, QStringLiteral("key"), QStringLiteral("alt+r")}), 0);
    const QString bSources = b.waitForWindow(QStringLiteral("RSS源"));
    ASSERT_FALSE(bSources.isEmpty()) << "the sources window did not come up";
    const int fetchedBefore = server->feeds().requestCount(QStringLiteral("/both.xml"));
    // Below the rows, in the list: the click gives it the focus and leaves it
    // no current row, so the first key of a move goes to the top row.
    ASSERT_EQ(b.act({QStringLiteral("windowactivate"), QStringLiteral("--sync"), bSources, QStringLiteral("mousemove"), QStringLiteral("--window"),
                     bSources, QStringLiteral("270"), QStringLiteral("340"), QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("key"),
                     QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("Home"), QStringLiteral("End"), QStringLiteral("space")}), 0);
    ASSERT_TRUE(waitUntil([&] { return server->feeds().requestCount(QStringLiteral("/both.xml")) > fetchedBefore; }, 20s))
        << "the source was not shown";
    ASSERT_EQ(b.act({QStringLiteral("windowactivate"), QStringLiteral("--sync"), bSources, QStringLiteral("key"), QStringLiteral("Escape")}), 0);
    ASSERT_TRUE(waitUntil([&] { return b.windows->viewableOwned(QStringLiteral("RSS源")).isEmpty(); }, 20s));
    ASSERT_EQ(b.act({QStringLiteral("windowactivate"), QStringLiteral("--sync"), bMain, QStringLiteral("mousemove"), QStringLiteral("--window"),
                     bMain, QStringLiteral("400"), QStringLiteral("300"), QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("key"),
                     QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("Home"), QStringLiteral("Return")}), 0);
    ASSERT_TRUE(waitUntil([&] { return b.opened() == QStringList{kFirstLink}; }, 20s)) << "opened: " << b.opened().join(u' ').toStdString();
    EXPECT_EQ(b.viewed(), QStringList{kFirstTitle});
    // Sent at once: B is logged in.
    EXPECT_TRUE(waitUntil([&] {
        return server->sql(QStringLiteral("SELECT e.title FROM ttrss_entries e JOIN ttrss_user_entries u ON u.ref_id = e.id "
                                          "WHERE NOT u.unread")).trimmed() == kFirstTitle;
    }, 20s));
    ASSERT_TRUE(a.nextPass()) << a.output();
    EXPECT_EQ(a.viewed(), QStringList{kFirstTitle});

    // Ten passes each: every title, source and subscription once.
    for (Reader *reader : {&a, &b})
        ASSERT_TRUE(reader->passesFromNow(10)) << reader->output();
    for (Reader *reader : {&a, &b}) {
        EXPECT_EQ(reader->titles(), sorted({reader->localTitle, kFirstTitle, kSecondTitle}));
        EXPECT_EQ(reader->sources(), sorted({reader->passAddress(), kAdded}));
    }
    EXPECT_EQ(subscriptions(), QStringList{kAdded});

    // Deleted in A: the row chosen in the sources window (Home, End), 删除当前RSS源
    // (Alt+R), and 是 (Enter) in the box that asks.
    ASSERT_EQ(a.act({QStringLiteral("windowactivate"), QStringLiteral("--sync"), aSources, QStringLiteral("mousemove"), QStringLiteral("--window"),
                     aSources, QStringLiteral("270"), QStringLiteral("340"), QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("key"),
                     QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("Home"), QStringLiteral("End"), QStringLiteral("alt+r")}), 0);
    QString asked;
    ASSERT_TRUE(waitUntil([&] {
        asked = a.windows->viewableOwnedBy(QStringLiteral("鸿阅台"), aSources).value(0);
        return !asked.isEmpty();
    }, 20s)) << "no box asked";
    ASSERT_EQ(a.act({QStringLiteral("windowactivate"), QStringLiteral("--sync"), asked, QStringLiteral("key"), QStringLiteral("Return")}), 0);
    ASSERT_TRUE(waitUntil([&] { return !a.sources().contains(kAdded); }, 20s)) << a.output();
    ASSERT_TRUE(a.nextPass()) << a.output();
    EXPECT_EQ(subscriptions(), QStringList{});
    ASSERT_TRUE(b.nextPass()) << b.output();
    EXPECT_EQ(b.sources(), QStringList{b.passAddress()});

    for (Reader *reader : {&a, &b})
        ASSERT_NO_FATAL_FAILURE(reader->endByTermination());
    secrets.stopKeyring();
}

} // namespace
} // namespace hyt::test
