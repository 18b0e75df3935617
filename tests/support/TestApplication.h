#pragma once

#include "app/Application.h"
#include "mainwindow/MainWindow.h"
#include "platform/NetworkFetcher.h"
#include "support/FakeAutostart.h"
#include "support/FakeBrowserPane.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakeShell.h"
#include "support/FakeTray.h"
#include "support/LoopbackHttpServer.h"
#include "support/RssBuilder.h"
#include "support/TempDatabase.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace hyt::test {

// The whole program on a fresh database, its platform pieces fakes except
// the fetcher, which reads from a loopback server. One source, "端到端",
// serves three items; nothing in the delivered list is read.
class TestApplication {
public:
    TestApplication()
    {
        database.exec(QStringLiteral("delete from rssid"));
        LoopbackHttpServer::Response feed;
        feed.body = rssDocumentOf(sourceName(), 3);
        feed.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
        server.setResponse(QStringLiteral("/feed.xml"), feed);
        database.exec(QStringLiteral("insert into rssid (bt, lj, gx, bs) values ('%1', '%2', -1, 0)")
                          .arg(sourceName(), feedAddress()));
        // A logon entry that cannot be read: the prompt stays away.
        autostart.failing = true;
    }

    static QString sourceName() { return QStringLiteral("端到端"); }
    QString feedAddress() const { return server.url(QStringLiteral("/feed.xml")); }

    Application &make()
    {
        Application::Platform platform;
        platform.fetcher = &fetcher;
        platform.shell = &shell;
        platform.tray = &tray;
        platform.browser = &browser;
        platform.autostart = &autostart;
        platform.boxes = &boxes;
        platform.sync = sync;
        platform.credentials = credentials;
        platform.executablePath = database.folder() + QStringLiteral("/hongyuetai");
        platform.dataFolder = database.folder();
        platform.databasePath = database.path();
        platform.settings.bannerAddress = server.url(QStringLiteral("/banner.html"));
        platform.settings.promotionListAddress = server.url(QStringLiteral("/promotions.xml"));
        platform.settings.keywordFeedEndpoint = server.url(QStringLiteral("/ns"));
        app = std::make_unique<Application>(platform);
        return *app;
    }

    MainWindow &main() { return app->mainWindow(); }

    // A click on the one source's row of the open sources window, right of
    // its check box: a click on the row, not a tick.
    void clickFirstSource()
    {
        auto *list = app->sources()->findChild<QTreeWidget *>(QStringLiteral("ListRss"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->topLevelItemCount(), 1);
        list->doItemsLayout();
        const QRect row = list->visualItemRect(list->topLevelItem(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 10, row.center().y()));
    }
    QString platformBanner() const { return server.url(QStringLiteral("/banner.html")); }

    QAction *trayMenuAction(const char *name) const
    {
        return app->mainWindow().mnuTray()->findChild<QAction *>(QLatin1String(name));
    }

    TempDatabase database;
    LoopbackHttpServer server;
    NetworkFetcher fetcher;
    FakeShell shell;
    FakeTray tray;
    FakeBrowserPane browser;
    FakeAutostart autostart;
    FakeMessageBoxes boxes;
    // The sync's pieces, when a test gives them.
    SyncService *sync = nullptr;
    CredentialStore *credentials = nullptr;
    std::unique_ptr<Application> app;
};

} // namespace hyt::test
