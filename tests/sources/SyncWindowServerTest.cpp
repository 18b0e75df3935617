/*
 * Drives the sync window through its own boxes and buttons against a running Tiny Tiny RSS, then
 * checks what it shows, what it keeps and where. The server is shared by the suite, while each
 * test gets a fresh database folder, account file, credential store and window. A test that needs
 * a keyring starts it itself, and TearDown stops it again, so a test that starts none meets a
 * store that does not answer. The last test runs the whole program instead and follows its window
 * through several update passes.
 */
#include "sources/SyncWindow.h"

#include "feeds/UpdateCycle.h"
#include "platform/KeychainCredentialStore.h"
#include "platform/NetworkFetcher.h"
#include "platform/SessionCredentialStore.h"
#include "sources/SyncFailureText.h"
#include "support/CredentialCalls.h"
#include "support/FakeMessageBoxes.h"
#include "support/LoopbackHttpServer.h"
#include "support/PrivateSecretService.h"
#include "support/QtPrinters.h"
#include "support/TempDatabase.h"
#include "support/TestApplication.h"
#include "support/TrustedTestAuthority.h"
#include "support/TtRssServer.h"
#include "support/Wait.h"
#include "sync/TtRssService.h"

#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslError>
#include <QTcpServer>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace hyt::test {
namespace {

using Failure = CredentialResult::Failure;
const QString kKey = SyncAccountFile::passwordKey();
const QString kPassword = QString::fromLatin1(TtRssServer::kPassword);

// The sync window against a private Tiny Tiny RSS, one for every case (it
// takes seconds to start), its password in a private Secret Service.
class SyncWindowServerTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // Before anything in the process reaches for the session bus.
        PrivateSecretService::instance();
        // A constructor that throws leaves s_server null. The reason is kept in s_whyNot so that
        // SetUp can fail each test with it.
        try {
            s_server = std::make_unique<TtRssServer>();
            std::cout << "Tiny Tiny RSS started in " << s_server->startMilliseconds() << " ms" << std::endl;
        } catch (const std::exception &e) {
            s_whyNot = e.what();
        }
    }
    static void TearDownTestSuite() { s_server.reset(); }

protected:
    // The window was handed service, file and boxes, which are members of this fixture. A
    // destructor's body runs before the members are destroyed, so the window goes while they still
    // exist. Where the window is already gone, the QPointer is null and the delete does nothing.
    ~SyncWindowServerTest() override { delete window; }

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so server() is not
        // dereferenced while null.
        if (!s_server)
            GTEST_FAIL() << "the sync server cannot start: " << s_whyNot;
        ASSERT_TRUE(secrets.busUp()) << secrets.error().toStdString();
        // The server outlives each test and one of them stops its web side, so every test begins
        // by bringing it up again.
        s_server->restartWeb();
    }
    void TearDown() override { secrets.stopKeyring(); }

    void startKeyring() { ASSERT_TRUE(secrets.startKeyring()) << secrets.error().toStdString(); }

    TtRssServer &server() { return *s_server; }
    SyncAccountFile::Account account() const { return {s_server->address(), QString::fromLatin1(TtRssServer::kUser)}; }

    SyncWindow *open(CredentialStore &credentials)
    {
        // One window at a time: the old one is deleted first, so box(), button() and status() look
        // in the new one. Opening again also shows what a window reads back from the account file
        // and the store, since nothing typed earlier survives.
        delete window;
        window = new SyncWindow(service, credentials, file, &boxes);
        window->show();
        return window;
    }
    SyncWindow *open() { return open(keychain); }

    QLineEdit *box(const char *name) const { return window->findChild<QLineEdit *>(QLatin1String(name)); }
    QPushButton *button(const char *name) const { return window->findChild<QPushButton *>(QLatin1String(name)); }
    QString status() const { return window->findChild<QLabel *>(QStringLiteral("Status"))->text(); }
    void type(const QString &server, const QString &user, const QString &password) const
    {
        box("ServerBox")->setText(server);
        box("UserBox")->setText(user);
        box("PasswordBox")->setText(password);
    }
    // 测试连接, and what the window says once the answer is in.
    QString test() const
    {
        button("TestButton")->click();
        // The click must disable the button before it returns. The wait below takes the enabled
        // button as the sign that the answer is in, and would otherwise end at once with the old
        // status text.
        EXPECT_FALSE(button("TestButton")->isEnabled()) << "one test at a time";
        EXPECT_TRUE(waitUntil([&] { return button("TestButton")->isEnabled(); }, 60s));
        return status();
    }
    bool waitClosed() const
    {
        // A closed window may be hidden or already deleted. The QPointer turns null in the second
        // case, so it is tested before isVisible() is called.
        return waitUntil([this] { return !window || !window->isVisible(); }, 30s);
    }
    void expectInNoFile(const QString &secret) const
    {
        // The same text as QString holds it in memory, two bytes for each UTF-16 unit. On a
        // little-endian machine "ab" is searched for as 61 00 62 00, which the UTF-8 search would
        // miss.
        const QByteArray utf16(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2);
        // Hidden files and subfolders are included, so a copy left beside the database is found as
        // well as one inside it.
        QDirIterator it(db.folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QByteArray bytes = file.readAll();
            EXPECT_FALSE(bytes.contains(secret.toUtf8())) << file.fileName().toStdString();
            EXPECT_FALSE(bytes.contains(utf16)) << file.fileName().toStdString();
        }
    }

    static inline std::unique_ptr<TtRssServer> s_server;
    static inline std::string s_whyNot;
    PrivateSecretService &secrets = PrivateSecretService::instance();
    // Members are built in the order they are declared: file needs the path from db, and service
    // needs fetcher, so those two must stay ahead of them.
    TempDatabase db;
    SyncAccountFile file{db.path()};
    NetworkFetcher fetcher;
    TtRssService service{fetcher};
    KeychainCredentialStore keychain{QStringLiteral("hongyuetai-test")};
    FakeMessageBoxes boxes;
    QPointer<SyncWindow> window;
};

TEST_F(SyncWindowServerTest, TestingSaysHowTheLogInWentInChineseWithWhatWasSaidAsPlainText)
{
    // A web server that is none of this kind, its page's markup left as it came.
    LoopbackHttpServer web;
    LoopbackHttpServer::Response page;
    page.body = "<html><body><b>欢迎</b></body></html>";
    page.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    web.setFallback([page](const QString &) { return page; });
    LoopbackHttpServer selfSigned(LoopbackHttpServer::Tls{tlsFixture("selfsigned.pem"), tlsFixture("selfsigned.key")});
    quint16 closed = 0;
    {
        // Listening on port 0 makes the system pick a free port. The probe closes at the end of
        // this block, which leaves a port number where nothing listens and a connection is
        // refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closed = probe.serverPort();
    }
    const QString user = QString::fromLatin1(TtRssServer::kUser);
    const QString noApi = QString::fromLatin1(TtRssServer::kNoApiUser);
    const QString kindOf = QStringLiteral("这个地址上不是 Tiny Tiny RSS 服务器");
    const struct Case {
        const char *name;
        QString server, user, password;
        // Just the beginning is compared, because the detail that follows comes from the server or
        // the network layer and its wording is not fixed here.
        QString shownStart;
    } cases[] = {
        {"right", server().address(), user, kPassword, QStringLiteral("连接成功。")},
        {"wrong password", server().address(), user, QStringLiteral("passwort"), QStringLiteral("用户名或密码不对。")},
        {"API off", server().address(), noApi, kPassword,
         QStringLiteral("此账户不允许通过 API 访问。请在 Tiny Tiny RSS 网页上打开“偏好设置”，在“通用”中勾选“启用API”，"
                        "按“保存设置”后再试。")},
        {"plain web server", web.url(QStringLiteral("/tt-rss/")), user, kPassword, kindOf},
        {"closed port", QStringLiteral("http://127.0.0.1:%1/tt-rss/").arg(closed), user, kPassword,
         QStringLiteral("无法连接服务器，请检查地址和网络。")},
        {"untrusted certificate", selfSigned.url(QStringLiteral("/tt-rss/")), user, kPassword,
         QStringLiteral("服务器的证书不受本机信任，没有连接。\n原因：")
             + QSslError(QSslError::SelfSignedCertificate).errorString()},
    };
    startKeyring();
    open();
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("Status"))->textFormat(), Qt::PlainText);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One space before the address and two after it: a pasted address with stray blanks must
        // still reach the server.
        type(QStringLiteral(" ") + c.server + QStringLiteral("  "), c.user, c.password);
        const QString shown = test();
        EXPECT_TRUE(shown.startsWith(c.shownStart)) << shown.toStdString();
        // Success has no detail to add, so here the whole text must match.
        if (c.shownStart == QStringLiteral("连接成功。")) {
            EXPECT_EQ(shown, c.shownStart);
        }
    }
    // The connection has to be dropped during the TLS handshake, before any HTTP request, and so
    // before the user name or password is sent.
    EXPECT_EQ(selfSigned.totalRequests(), 0) << "an untrusted server is told nothing";
    EXPECT_GT(web.totalRequests(), 0);
    EXPECT_FALSE(file.load()) << "testing keeps nothing";
    // The keyring is running, so NoSuchEntry means the password was not stored, not that the store
    // failed to answer.
    EXPECT_EQ(CredentialCalls(keychain).read(kKey).failure, Failure::NoSuchEntry);
}

TEST_F(SyncWindowServerTest, EnterKeepsThePasswordInTheCredentialStoreOnlyAndTheAccountBesideTheDatabase)
{
    startKeyring();
    open();
    // The spy is tied to this window object, so signals from a window opened later are not
    // counted.
    QSignalSpy changed(window.data(), &SyncWindow::accountChanged);
    type(account().serverAddress, account().userName, kPassword);
    // Return in the password box must do the same as clicking OK.
    QTest::keyClick(box("PasswordBox"), Qt::Key_Return);
    ASSERT_TRUE(waitClosed());
    const CredentialResult kept = CredentialCalls(keychain).read(kKey);
    EXPECT_EQ(kept.failure, Failure::None) << kept.detail.toStdString();
    EXPECT_EQ(kept.secret, kPassword);
    // False means the real store took the password, rather than a holder that lasts for this run.
    EXPECT_FALSE(kept.thisRunOnly);
    EXPECT_EQ(file.load(), account());
    EXPECT_EQ(changed.size(), 1);
    expectInNoFile(kPassword);

    // Opened again, the password box stays empty and, left so, stands for the saved password.
    open();
    EXPECT_EQ(box("ServerBox")->text(), account().serverAddress);
    EXPECT_TRUE(box("PasswordBox")->text().isEmpty());
    EXPECT_EQ(test(), QStringLiteral("连接成功。"));
    // OK with an empty password box must leave the stored password alone, not overwrite it with an
    // empty one.
    button("OKButton")->click();
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(CredentialCalls(keychain).read(kKey).secret, kPassword);
    expectInNoFile(kPassword);
}

TEST_F(SyncWindowServerTest, WhereNoStoreAnswersOkSaysSoAndTheSessionKeepsThePasswordForThisRun)
{
    // No keyring on the bus: without a holder for the run nothing is kept, and the window says why.
    open();
    type(account().serverAddress, account().userName, kPassword);
    button("OKButton")->click();
    // OK becoming enabled again marks the failed attempt as finished. A vanished window ends the
    // wait too, and is checked first because button() would dereference it; the next assertion
    // then reports it.
    ASSERT_TRUE(waitUntil([&] { return !window || button("OKButton")->isEnabled(); }, 30s));
    ASSERT_TRUE(window && window->isVisible()) << "the account was kept with nowhere to keep its password";
    EXPECT_TRUE(status().startsWith(QStringLiteral("系统的密码保管服务没有应答，密码没有保存。"))) << status().toStdString();
    EXPECT_FALSE(file.load());

    // Wraps the same keychain, which still does not answer, so the password has to be held by this
    // object. Both windows below share it.
    SessionCredentialStore session(keychain);
    open(session);
    type(account().serverAddress, account().userName, kPassword);
    button("OKButton")->click();
    ASSERT_TRUE(waitClosed());
    ASSERT_EQ(boxes.informed.size(), 1);
    EXPECT_TRUE(boxes.informed.first().startsWith(
        QStringLiteral("系统的密码保管服务没有应答，密码只在这次运行中保留，下次启动后请重新填写。")))
        << boxes.informed.first().toStdString();
    EXPECT_EQ(file.load(), account());
    expectInNoFile(kPassword);

    // The password held for the run logs in.
    open(session);
    // No password was typed into this window, so the log-in can succeed only with the one session
    // holds.
    EXPECT_EQ(test(), QStringLiteral("连接成功。"));
}

TEST_F(SyncWindowServerTest, StopForgetsTheAccountAndDeletesItsPassword)
{
    startKeyring();
    // Account and password are put in place directly, so the test does not depend on the window's
    // own way of saving.
    ASSERT_TRUE(file.save(account()));
    ASSERT_EQ(CredentialCalls(keychain).write(kKey, kPassword).failure, Failure::None);
    open();
    QSignalSpy changed(window.data(), &SyncWindow::accountChanged);
    button("StopButton")->click();
    ASSERT_TRUE(waitClosed());
    EXPECT_FALSE(QFile::exists(file.path()));
    EXPECT_EQ(CredentialCalls(keychain).read(kKey).failure, Failure::NoSuchEntry);
    EXPECT_EQ(changed.size(), 1);
    // A password that was really deleted needs no message; the box is for the case below.
    EXPECT_TRUE(boxes.informed.isEmpty());

    open();
    EXPECT_TRUE(box("ServerBox")->text().isEmpty());
    EXPECT_FALSE(button("StopButton")->isEnabled()) << "nothing to stop";

    // Where no store answers, the account still goes, and the user hears the password may stay.
    secrets.stopKeyring();
    // The stop button is disabled without an account, so one has to be saved before the window
    // opens.
    ASSERT_TRUE(file.save(account()));
    open();
    button("StopButton")->click();
    ASSERT_TRUE(waitClosed());
    EXPECT_FALSE(QFile::exists(file.path()));
    // The list was empty after the first stop, so this one message belongs to the second.
    ASSERT_EQ(boxes.informed.size(), 1);
    EXPECT_TRUE(boxes.informed.first().startsWith(
        QStringLiteral("已停止同步。系统的密码保管服务没有应答，其中若存有密码，没能删除。")))
        << boxes.informed.first().toStdString();
}

// The program with a sync window open while passes run: it follows each pass.
TEST_F(SyncWindowServerTest, AnOpenWindowFollowsEachPassOfTheSync)
{
    startKeyring();
    TestApplication program;
    program.database.exec(QStringLiteral("update csb set cs = 0 where csm = 'yc'"));
    // Beside the loopback feed, which the server refuses to subscribe, a local file.
    const QString localFile = program.database.folder() + QStringLiteral("/本地.xml");
    program.database.exec(QStringLiteral("insert into rssid (bt, lj, gx, bs) values ('本地', '%1', -1, 0)").arg(localFile));
    // The program reads the account beside its own database, not the fixture's, so it is saved
    // under that path.
    ASSERT_TRUE(SyncAccountFile(program.database.path()).save(account()));
    ASSERT_EQ(CredentialCalls(keychain).write(kKey, kPassword).failure, Failure::None);
    // A second store object with the same service name, which finds the password written through
    // keychain above.
    KeychainCredentialStore programs{QStringLiteral("hongyuetai-test")};
    program.sync = &service;
    program.credentials = &programs;
    program.make().start();

    auto *sourcesButton = program.main().findChild<QWidget *>(QStringLiteral("Command2"));
    ASSERT_NE(sourcesButton, nullptr);
    QTest::mouseClick(sourcesButton, Qt::LeftButton, {}, sourcesButton->rect().center());
    ASSERT_NE(program.app->sources(), nullptr);
    auto *entry = program.app->sources()->findChild<QAction *>(QStringLiteral("syncAccount"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    // Kept in the fixture's pointer so that status() works on it. This window is a child of the
    // sources window, which deletes it, and the QPointer then reads null for the fixture's
    // destructor.
    window = program.app->sources()->findChild<SyncWindow *>();
    ASSERT_NE(window, nullptr);
    auto *local = window->findChild<QTreeWidget *>(QStringLiteral("LocalSources"));
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    EXPECT_FALSE(local->isVisible()) << "no pass yet";
    EXPECT_TRUE(status().isEmpty());

    UpdateCycle &cycle = program.app->state().cycle();
    QSignalSpy passes(&cycle, &UpdateCycle::passFinished);
    const auto pass = [&] {
        // Counted before the timer call, so a pass that finishes inside onTimer3() is still
        // noticed.
        const qsizetype before = passes.size();
        cycle.onTimer3();
        EXPECT_TRUE(waitUntil([&] { return passes.size() > before; }, 60s));
    };
    // Maps each listed source to the reason beside it. A QMap is sorted by key, so the order of
    // the rows in the tree does not matter.
    const auto rows = [&] {
        QMap<QString, QString> why;
        for (int i = 0; i < local->topLevelItemCount(); ++i)
            why.insert(local->topLevelItem(i)->text(0), local->topLevelItem(i)->text(1));
        return why;
    };

    pass();
    ASSERT_TRUE(local->isVisible());
    const QMap<QString, QString> left = rows();
    QStringList both{program.feedAddress(), localFile};
    // left.keys() comes back sorted, so the expected addresses must be sorted too.
    both.sort();
    EXPECT_EQ(left.keys(), both);
    EXPECT_EQ(left.value(localFile), QStringLiteral("本地文件，不同步"));
    EXPECT_TRUE(left.value(program.feedAddress()).contains(QStringLiteral("subscription status")))
        << left.value(program.feedAddress()).toStdString();
    // Sources that cannot be synced are listed with their reasons, but they do not make the pass a
    // failed one.
    EXPECT_TRUE(status().isEmpty()) << status().toStdString();

    // The server gone, the open window says so; back, the pass goes through and the words go.
    server().stopWeb();
    pass();
    EXPECT_TRUE(status().startsWith(QStringLiteral("上次同步没有完成，各源已直接更新。无法连接服务器"))) << status().toStdString();
    EXPECT_FALSE(local->isVisible()) << "the failed pass compared no sources";
    server().restartWeb();
    pass();
    EXPECT_TRUE(status().isEmpty()) << status().toStdString();
    // After recovery the list must be rebuilt with the same sources and the same reasons as after
    // the first pass.
    EXPECT_EQ(rows(), left);
}

} // namespace
} // namespace hyt::test
