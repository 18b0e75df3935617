#include "sources/SyncWindow.h"

#include "platform/NetworkFetcher.h"
#include "sources/SourcesWindow.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeMessageBoxes.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/SkinProbe.h"
#include "support/TempDatabase.h"
#include "support/Wait.h"
#include "sync/TtRssService.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace hyt::test {
namespace {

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

    // Where the server would be: these cases never reach it.
    LoopbackHttpServer server;
    const QString kServer = server.url(QStringLiteral("/tt-rss/"));
    TempDatabase db;
    SyncAccountFile file{db.path()};
    NetworkFetcher fetcher;
    TtRssService service{fetcher};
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
    EXPECT_EQ(server.totalRequests(), 0);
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
    EXPECT_EQ(server.totalRequests(), 0);
    EXPECT_TRUE(store.secrets.isEmpty());
    EXPECT_FALSE(QFile::exists(file.path()));
    expectInNoFile(QStringLiteral("hunter2"));
}

} // namespace
} // namespace hyt::test
