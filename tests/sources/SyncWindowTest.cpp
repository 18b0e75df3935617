#include "sources/SyncWindow.h"

#include "platform/SessionCredentialStore.h"
#include "sources/SourcesWindow.h"
#include "support/CredentialCalls.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakeSyncService.h"
#include "support/QtPrinters.h"
#include "support/SkinProbe.h"
#include "support/TempDatabase.h"
#include "support/Wait.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace hyt::test {
namespace {

using Failure = CredentialResult::Failure;
using Kind = SyncFailure::Kind;

const QString kServer = QStringLiteral("https://rss.example/tt-rss/");
const QString kUser = QStringLiteral("读者");
const QString kPassword = QStringLiteral("Pw-9d1c-密码 ok");
const QString kKey = SyncAccountFile::passwordKey();

class SyncWindowTest : public ::testing::Test {
protected:
    ~SyncWindowTest() override { delete window; }

    SyncWindow *open(CredentialStore &credentials)
    {
        delete window;
        window = new SyncWindow(service, credentials, file, &boxes);
        window->show();
        return window;
    }
    SyncWindow *open() { return open(store); }

    QLineEdit *box(const char *name) const { return window->findChild<QLineEdit *>(QLatin1String(name)); }
    QPushButton *button(const char *name) const { return window->findChild<QPushButton *>(QLatin1String(name)); }
    QString status() const { return window->findChild<QLabel *>(QStringLiteral("Status"))->text(); }

    void type(const QString &server, const QString &user, const QString &password) const
    {
        box("ServerBox")->setText(server);
        box("UserBox")->setText(user);
        box("PasswordBox")->setText(password);
    }
    bool waitClosed() const
    {
        return waitUntil([this] { return !window || !window->isVisible(); });
    }
    // Every byte of every file in the database's folder: rss.mdb, its journal, the account file.
    QList<QPair<QString, QByteArray>> folderFiles() const
    {
        QList<QPair<QString, QByteArray>> files;
        QDirIterator it(db.folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                files << qMakePair(file.fileName(), file.readAll());
        }
        return files;
    }
    void expectInNoFile(const QString &secret) const
    {
        const QByteArray utf16(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2);
        for (const auto &[name, bytes] : folderFiles()) {
            EXPECT_FALSE(bytes.contains(secret.toUtf8())) << name.toStdString();
            EXPECT_FALSE(bytes.contains(utf16)) << name.toStdString();
        }
    }

    TempDatabase db;
    SyncAccountFile file{db.path()};
    FakeSyncService service;
    FakeCredentialStore store;
    FakeMessageBoxes boxes;
    QPointer<SyncWindow> window;
};

TEST_F(SyncWindowTest, OpensFromTheSourcesListsMenuSkinnedWithEveryControlOnTheKeyboard)
{
    ASSERT_TRUE(file.save({kServer, kUser}));
    SourcesWindow::Services services;
    services.databasePath = db.path();
    services.boxes = &boxes;
    services.sync = &service;
    services.credentials = &store;
    SourcesWindow sources(services);
    sources.show();
    auto *list = sources.findChild<QTreeWidget *>(QStringLiteral("ListRss"));
    const auto pickSync = [&] {
        Q_EMIT list->customContextMenuRequested(QPoint(10, 10));
        QMenu *menu = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
        QStringList texts;
        for (QAction *action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
        EXPECT_EQ(texts, (QStringList{QStringLiteral("导入OPML…"), QStringLiteral("导出OPML…"), QStringLiteral("—"),
                                      QStringLiteral("同步…")}));
        menu->close();
        menu->actions().last()->trigger();
    };
    pickSync();
    window = sources.findChild<SyncWindow *>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("同步"));
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(buttonsSkinned(window));
    EXPECT_EQ(box("ServerBox")->text(), kServer);
    EXPECT_EQ(box("UserBox")->text(), kUser);
    EXPECT_EQ(box("PasswordBox")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(box("PasswordBox")->text().isEmpty()) << "a saved password is never read into the window";
    const QStringList captions{button("TestButton")->text(), button("OKButton")->text(), button("CancelButton")->text(),
                               button("StopButton")->text()};
    EXPECT_EQ(captions, (QStringList{QStringLiteral("测试连接"), QStringLiteral("确定"), QStringLiteral("取消"),
                                     QStringLiteral("停止同步")}));
    // The letters of the labels' mnemonics, none the sources window's Alt+R.
    for (const char *name : {"ServerLabel", "UserLabel", "PasswordLabel"}) {
        const auto *label = window->findChild<QLabel *>(QLatin1String(name));
        EXPECT_NE(label->buddy(), nullptr) << name;
        EXPECT_FALSE(label->text().contains(QStringLiteral("&R"), Qt::CaseInsensitive)) << name;
    }

    // Tab walks the boxes, then the buttons in the order of use.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    box("ServerBox")->setFocus();
    QStringList order;
    for (int i = 0; i < 8; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("ServerBox"), QStringLiteral("UserBox"), QStringLiteral("PasswordBox"),
                                  QStringLiteral("TestButton"), QStringLiteral("OKButton"), QStringLiteral("CancelButton"),
                                  QStringLiteral("StopButton"), QStringLiteral("ServerBox")}));

    // A second pick brings the open window up; it is not opened twice.
    pickSync();
    EXPECT_EQ(sources.findChildren<SyncWindow *>().size(), 1);

    // It leaves and comes back with the sources window.
    sources.hide();
    EXPECT_FALSE(window->isVisible());
    sources.show();
    EXPECT_TRUE(waitUntil([&] { return window->isVisible(); }));
}

TEST_F(SyncWindowTest, ListsTheSourcesTheLastPassLeftLocalWithWhyAsPlainTextAndNothingWhenThereAreNone)
{
    const LocalSources local{
        {QStringLiteral("D:/新闻/本地.xml"), QStringLiteral("本地文件，不同步")},
        {QStringLiteral("http://127.0.0.1:8080/a.xml"), QStringLiteral("subscription status 5: <b>不能订阅</b> &amp; 回环地址")},
    };
    LocalSources handed;
    SourcesWindow::Services services;
    services.databasePath = db.path();
    services.boxes = &boxes;
    services.sync = &service;
    services.credentials = &store;
    services.lastLocalSources = [&] { return handed; };
    const auto openFromSources = [&](SourcesWindow &sources) {
        auto *list = sources.findChild<QTreeWidget *>(QStringLiteral("ListRss"));
        Q_EMIT list->customContextMenuRequested(QPoint(10, 10));
        QMenu *menu = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
        if (!menu)
            return;
        menu->close();
        menu->actions().last()->trigger();
        window = sources.findChild<SyncWindow *>();
    };

    struct Places {
        QSize size;
        QList<QRect> controls;
    };
    const auto places = [this] {
        Places now{window->size(), {}};
        for (const char *name : {"ServerBox", "UserBox", "PasswordBox", "Status", "TestButton", "StopButton", "OKButton", "CancelButton"})
            now.controls << window->findChild<QWidget *>(QLatin1String(name))->geometry();
        return now;
    };

    // None: no list, the window as it always was.
    Places without;
    {
        SourcesWindow sources(services);
        sources.show();
        openFromSources(sources);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
        EXPECT_FALSE(window->findChild<QTreeWidget *>(QStringLiteral("LocalSources"))->isVisible());
        without = places();
    }

    handed = local;
    SourcesWindow sources(services);
    sources.show();
    openFromSources(sources);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("LocalSources"));
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("地址"));
    EXPECT_EQ(tree->headerItem()->text(1), QStringLiteral("原因"));
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(tree->topLevelItem(i)->text(0), local[i].address);
        EXPECT_EQ(tree->topLevelItem(i)->text(1), local[i].reason);
        EXPECT_FALSE(tree->topLevelItem(i)->flags() & Qt::ItemIsEditable);
    }
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Under every control, which keeps its place; the window grew to hold it.
    const Places with = places();
    EXPECT_EQ(with.controls, without.controls);
    EXPECT_EQ(with.size.width(), without.size.width());
    EXPECT_GT(with.size.height(), without.size.height());
    for (const QRect &control : with.controls)
        EXPECT_GE(tree->geometry().top(), control.bottom());
    EXPECT_TRUE(window->rect().contains(tree->geometry()));

    // Shown again with none, the list goes and the window is as before.
    window->showLocalSources({});
    EXPECT_FALSE(tree->isVisible());
    EXPECT_EQ(window->size(), without.size);
}

TEST_F(SyncWindowTest, TestingSaysHowTheLogInWentInChineseWithTheServersWordsAsPlainText)
{
    struct Case {
        Kind kind;
        QString detail;
        QString shown;
    };
    const QList<Case> cases{
        {Kind::None, {}, QStringLiteral("连接成功。")},
        {Kind::Unreachable, QStringLiteral("Connection refused"),
         QStringLiteral("无法连接服务器，请检查地址和网络。\n详情：Connection refused")},
        {Kind::TimedOut, {}, QStringLiteral("服务器没有及时应答，请稍后再试。")},
        {Kind::NotThisServer, QStringLiteral("HTTP 404"),
         QStringLiteral("这个地址上不是 Tiny Tiny RSS 服务器，请检查地址（Tiny Tiny RSS 的网址，如 "
                        "https://example.com/tt-rss/）。\n详情：HTTP 404")},
        {Kind::WrongLogin, QStringLiteral("LOGIN_ERROR"), QStringLiteral("用户名或密码不对。\n详情：LOGIN_ERROR")},
        {Kind::ApiDisabled, QStringLiteral("API_DISABLED"),
         QStringLiteral("此账户不允许通过 API 访问。请在 Tiny Tiny RSS 网页上打开“偏好设置”，在“通用”中勾选“启用API”，"
                        "按“保存设置”后再试。\n详情：API_DISABLED")},
        {Kind::UntrustedCertificate, QStringLiteral("自签名证书"),
         QStringLiteral("服务器的证书不受本机信任，没有连接。\n原因：自签名证书")},
        {Kind::Malformed, QStringLiteral("<b>not JSON</b>"), QStringLiteral("服务器的回答无法读懂。\n详情：<b>not JSON</b>")},
        {Kind::Refused, QStringLiteral("INCORRECT_USAGE"), QStringLiteral("服务器拒绝了请求。\n详情：INCORRECT_USAGE")},
    };
    open();
    type(QStringLiteral("  ") + kServer + QStringLiteral(" "), kUser, kPassword);
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("Status"))->textFormat(), Qt::PlainText);
    for (const Case &c : cases) {
        service.answer = {c.kind, c.detail};
        const qsizetype before = service.logIns.size();
        button("TestButton")->click();
        EXPECT_FALSE(button("TestButton")->isEnabled()) << "one test at a time";
        ASSERT_TRUE(waitUntil([&] { return service.logIns.size() > before && button("TestButton")->isEnabled(); }));
        EXPECT_EQ(status(), c.shown) << int(c.kind);
    }
    ASSERT_FALSE(service.logIns.isEmpty());
    EXPECT_EQ(service.logIns.first().first, (SyncAccount{kServer, kUser}));
    EXPECT_EQ(service.logIns.first().second, kPassword);
    EXPECT_FALSE(file.load()) << "testing keeps nothing";
    EXPECT_TRUE(store.secrets.isEmpty());
}

TEST_F(SyncWindowTest, EnterKeepsThePasswordInTheCredentialStoreOnlyAndTheAccountBesideTheDatabase)
{
    open();
    QSignalSpy changed(window.data(), &SyncWindow::accountChanged);
    type(kServer, kUser, kPassword);
    QTest::keyClick(box("PasswordBox"), Qt::Key_Return);
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(store.secrets, (QHash<QString, QString>{{kKey, kPassword}}));
    EXPECT_EQ(file.load(), (SyncAccountFile::Account{kServer, kUser}));
    EXPECT_EQ(changed.size(), 1);
    expectInNoFile(kPassword);

    // Opened again, the password box stays empty and, left so, stands for the saved password.
    open();
    EXPECT_EQ(box("ServerBox")->text(), kServer);
    EXPECT_TRUE(box("PasswordBox")->text().isEmpty());
    button("TestButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !service.logIns.isEmpty(); }));
    EXPECT_EQ(service.logIns.last().second, kPassword);
    ASSERT_TRUE(waitUntil([&] { return button("OKButton")->isEnabled(); }));
    button("OKButton")->click();
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(store.secrets.value(kKey), kPassword);
}

TEST_F(SyncWindowTest, WhereNoStoreAnswersOkSaysSoAndTheSessionKeepsThePasswordForThisRun)
{
    store.failure = Failure::NoStore;
    // Without a holder for the run, nothing is kept, and the window says why.
    open();
    type(kServer, kUser, kPassword);
    button("OKButton")->click();
    ASSERT_TRUE(waitUntil([&] { return button("OKButton")->isEnabled(); }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(status().startsWith(QStringLiteral("系统的密码保管服务没有应答，密码没有保存。"))) << status().toStdString();
    EXPECT_FALSE(file.load());

    SessionCredentialStore session(store);
    open(session);
    type(kServer, kUser, kPassword);
    button("OKButton")->click();
    ASSERT_TRUE(waitClosed());
    ASSERT_EQ(boxes.informed.size(), 1);
    EXPECT_TRUE(boxes.informed.first().startsWith(
        QStringLiteral("系统的密码保管服务没有应答，密码只在这次运行中保留，下次启动后请重新填写。")))
        << boxes.informed.first().toStdString();
    EXPECT_EQ(file.load(), (SyncAccountFile::Account{kServer, kUser}));
    const CredentialResult held = CredentialCalls(session).read(kKey);
    EXPECT_EQ(held.secret, kPassword);
    EXPECT_TRUE(held.thisRunOnly);
    expectInNoFile(kPassword);
}

TEST_F(SyncWindowTest, CancelAndEscapeCloseWithoutChangingAnything)
{
    ASSERT_TRUE(file.save({kServer, kUser}));
    store.secrets.insert(kKey, kPassword);
    QFile saved(file.path());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    for (const bool escape : {true, false}) {
        open();
        type(QStringLiteral("https://other.example/"), QStringLiteral("other"), QStringLiteral("other-password"));
        if (escape)
            QTest::keyClick(box("UserBox"), Qt::Key_Escape);
        else
            button("CancelButton")->click();
        ASSERT_TRUE(waitClosed()) << escape;
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), before) << escape;
        saved.close();
        EXPECT_EQ(store.secrets, (QHash<QString, QString>{{kKey, kPassword}})) << escape;
    }
    EXPECT_TRUE(service.logIns.isEmpty());
}

TEST_F(SyncWindowTest, StopForgetsTheAccountAndDeletesItsPassword)
{
    ASSERT_TRUE(file.save({kServer, kUser}));
    store.secrets.insert(kKey, kPassword);
    open();
    QSignalSpy changed(window.data(), &SyncWindow::accountChanged);
    button("StopButton")->click();
    ASSERT_TRUE(waitClosed());
    EXPECT_FALSE(QFile::exists(file.path()));
    EXPECT_TRUE(store.secrets.isEmpty());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(boxes.informed.isEmpty());

    open();
    EXPECT_TRUE(box("ServerBox")->text().isEmpty());
    EXPECT_FALSE(button("StopButton")->isEnabled()) << "nothing to stop";

    // Where no store answers, the account still goes, and the user hears the password may stay.
    ASSERT_TRUE(file.save({kServer, kUser}));
    store.failure = Failure::NoStore;
    open();
    button("StopButton")->click();
    ASSERT_TRUE(waitClosed());
    EXPECT_FALSE(QFile::exists(file.path()));
    ASSERT_EQ(boxes.informed.size(), 1);
    EXPECT_TRUE(boxes.informed.first().startsWith(
        QStringLiteral("已停止同步。系统的密码保管服务没有应答，其中若存有密码，没能删除。")))
        << boxes.informed.first().toStdString();
}

TEST_F(SyncWindowTest, AnAccountThatCannotBeUsedIsNeitherTestedNorKept)
{
    const QString noScheme = QStringLiteral("服务器地址应以 https:// 或 http:// 开头，如 https://example.com/tt-rss/。");
    const QList<QStringList> cases{
        {{}, kUser, QStringLiteral("请填写服务器地址。")},
        {QStringLiteral("rss.example/tt-rss/"), kUser, noScheme},
        {QStringLiteral("ftp://rss.example/"), kUser, noScheme},
        {QStringLiteral("https://admin:hunter2@rss.example/"), kUser,
         QStringLiteral("请把用户名和密码填在下面的框里，不要写在地址中。")},
        {kServer, QStringLiteral("  "), QStringLiteral("请填写用户名。")},
    };
    open();
    for (const QStringList &c : cases) {
        type(c.at(0), c.at(1), kPassword);
        for (const char *name : {"TestButton", "OKButton"}) {
            button(name)->click();
            QTest::qWait(20);
            ASSERT_TRUE(window && window->isVisible()) << c.at(0).toStdString() << " " << name;
            EXPECT_EQ(status(), c.at(2)) << c.at(0).toStdString() << " " << name;
        }
    }
    type(kServer, kUser, {});
    button("OKButton")->click();
    EXPECT_EQ(status(), QStringLiteral("请填写密码。"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(service.logIns.isEmpty());
    EXPECT_TRUE(store.secrets.isEmpty());
    EXPECT_FALSE(QFile::exists(file.path()));
    expectInNoFile(QStringLiteral("hunter2"));
}

} // namespace
} // namespace hyt::test
