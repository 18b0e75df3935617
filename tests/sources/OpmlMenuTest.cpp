#include "sources/SourcesWindow.h"

#include "feeds/FeedReader.h"
#include "feeds/OpmlImports.h"
#include "feeds/OpmlReader.h"
#include "platform/NetworkFetcher.h"
#include "platform/QtMessageBoxes.h"
#include "support/FakeFileDialogs.h"
#include "support/FakeMessageBoxes.h"
#include "support/QtPrinters.h"
#include "support/TempDatabase.h"
#include "support/Wait.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace hyt;
using namespace hyt::test;

namespace {

class OpmlMenuTest : public ::testing::Test {
protected:
    OpmlMenuTest()
    {
        db.exec(QStringLiteral("delete from rssid"));
        db.exec(QStringLiteral("insert into rssid (bt, lj, gx) values ('少数派', 'https://SSPAI.example/feed', 0)"));
    }
    ~OpmlMenuTest() override
    {
        released = true;
        delete window;
    }

    void open(MessageBoxes *shownBy = nullptr)
    {
        SourcesWindow::Services services;
        services.databasePath = db.path();
        services.boxes = shownBy ? shownBy : &boxes;
        services.files = &files;
        services.reader = &reader;
        services.imports = &imports;
        window = new SourcesWindow(services);
        window->show();
    }
    QTreeWidget *list() const { return window->findChild<QTreeWidget *>(QStringLiteral("ListRss")); }
    QStringList shownNames() const
    {
        QStringList names;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            names << list()->topLevelItem(i)->text(0);
        return names;
    }
    // Opens the list's context menu and picks the entry with this text.
    void pick(const QString &text)
    {
        Q_EMIT list()->customContextMenuRequested(QPoint(10, 10));
        QMenu *menu = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
        QStringList texts;
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            texts << action->text();
            if (action->text() == text)
                chosen = action;
        }
        EXPECT_EQ(texts, (QStringList{QStringLiteral("导入OPML…"), QStringLiteral("导出OPML…")}));
        ASSERT_NE(chosen, nullptr);
        menu->close();
        chosen->trigger();
    }

    // Imports until it reports.
    void importFile(const QString &path)
    {
        files.chosen = path;
        const qsizetype before = boxes.informed.size();
        pick(QStringLiteral("导入OPML…"));
        // Nothing is read on the window's thread: the menu has returned, the report is still to come.
        EXPECT_EQ(boxes.informed.size(), before);
        EXPECT_FALSE(window->findChild<QAction *>(QStringLiteral("importOpml"))->isEnabled());
        ASSERT_TRUE(waitUntil([&] { return boxes.informed.size() > before; }));
        EXPECT_TRUE(window->findChild<QAction *>(QStringLiteral("importOpml"))->isEnabled());
        // The report does not wait for its OK: nothing may hold the window's loop.
        EXPECT_EQ(boxes.shown, boxes.informed);
    }

    // Keeps the feeds' worker busy, as a long pass does, until let go.
    void holdTheWorker()
    {
        reader.worker().run<bool>(workerClient, [this] {
            while (!released)
                std::this_thread::yield();
            return true;
        }, nullptr);
    }
    // Returns once every job posted so far is done: the worker runs them in order.
    void drainTheWorker()
    {
        bool drained = false;
        reader.worker().run<bool>(workerClient, [] { return true; }, [&](bool &) { drained = true; });
        ASSERT_TRUE(waitUntil([&] { return drained; }));
    }
    int storedSources() { return db.scalar(QStringLiteral("select count(*) from rssid")).toInt(); }

    TempDatabase db;
    NetworkFetcher fetcher;
    FeedReader reader{fetcher};
    OpmlImports imports{&reader.worker(), db.path()};
    CancelToken workerClient;
    std::atomic<bool> released{false};
    FakeMessageBoxes boxes;
    FakeFileDialogs files;
    QPointer<SourcesWindow> window;
    QTemporaryDir dir;
};

} // namespace

TEST_F(OpmlMenuTest, ImportAddsTheFileAndSaysHowMany)
{
    open();
    importFile(QStringLiteral(HYT_FIXTURES_DIR "/opml/nested-folders.opml"));
    EXPECT_EQ(files.asked, QStringList{QStringLiteral("导入OPML")});
    EXPECT_EQ(boxes.informed, QStringList{QStringLiteral("已导入 4 个RSS源，1 个已存在。")});
    // The one source from the fixture plus four imported make five rows. A source without a name
    // is kept and shown with an empty one.
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("少数派"), QStringLiteral("只有标题"), QString(),
                                         QStringLiteral("Tom & Jerry 中文 <b>"), QStringLiteral("Old Reader")}));
    // Imported sources are updated by the passes.
    EXPECT_EQ(list()->topLevelItem(1)->checkState(0), Qt::Checked);

    importFile(dir.filePath(QStringLiteral("missing.opml")));
    // A file that cannot be read still ends in a report, the second one here.
    ASSERT_EQ(boxes.informed.size(), 2);
    EXPECT_TRUE(boxes.informed.last().startsWith(QStringLiteral("导入OPML失败："))) << boxes.informed.last().toStdString();
}

TEST_F(OpmlMenuTest, ExportWritesEverySourceAndCancelDoesNothing)
{
    open();
    // An empty path is how the fake dialog cancels: nothing is exported or reported.
    files.chosen.clear();
    pick(QStringLiteral("导出OPML…"));
    EXPECT_TRUE(boxes.informed.isEmpty());

    files.chosen = dir.filePath(QStringLiteral("out.opml"));
    pick(QStringLiteral("导出OPML…"));
    EXPECT_EQ(boxes.informed, QStringList{QStringLiteral("已导出 1 个RSS源。")});
    QFile file(files.chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto sources = OpmlReader::read(file.readAll());
    ASSERT_TRUE(sources.has_value());
    // Reading the file back shows that the address keeps its capitals and that gx = 0 comes out as
    // false.
    EXPECT_EQ(*sources, (QList<OpmlSource>{{QStringLiteral("少数派"), QStringLiteral("https://SSPAI.example/feed"), false}}));
}

// The worker is busy with a pass when the window closes: the import still
// runs, and is told when the window opens again, once.
TEST_F(OpmlMenuTest, AnImportWhoseWindowClosesIsStoredAndToldWhenTheWindowOpensAgain)
{
    open();
    holdTheWorker();
    files.chosen = QStringLiteral(HYT_FIXTURES_DIR "/opml/quiterss.opml");
    pick(QStringLiteral("导入OPML…"));
    delete window;
    released = true;
    drainTheWorker();
    EXPECT_TRUE(boxes.informed.isEmpty());
    EXPECT_EQ(storedSources(), 4);

    open();
    ASSERT_TRUE(waitUntil([&] { return !boxes.shown.isEmpty(); }));
    EXPECT_EQ(boxes.shown, QStringList{QStringLiteral("已导入 3 个RSS源，0 个已存在。")});
    EXPECT_EQ(shownNames().size(), 4);
    EXPECT_TRUE(window->findChild<QAction *>(QStringLiteral("importOpml"))->isEnabled());
    delete window;
    open();
    QTest::qWait(50);
    EXPECT_EQ(boxes.shown.size(), 1);
}

// Reopened while the import still runs: its entry waits, and this window tells it.
TEST_F(OpmlMenuTest, AWindowOpenedDuringAnImportWaitsForItAndTellsIt)
{
    open();
    holdTheWorker();
    files.chosen = QStringLiteral(HYT_FIXTURES_DIR "/opml/quiterss.opml");
    pick(QStringLiteral("导入OPML…"));
    delete window;
    open();
    QAction *entry = window->findChild<QAction *>(QStringLiteral("importOpml"));
    EXPECT_FALSE(entry->isEnabled());
    released = true;
    ASSERT_TRUE(waitUntil([&] { return !boxes.shown.isEmpty(); }));
    EXPECT_EQ(boxes.shown, QStringList{QStringLiteral("已导入 3 个RSS源，0 个已存在。")});
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_EQ(shownNames().size(), 4);
}

// The program ends (its windows are closed and deleted) while the report is up.
TEST_F(OpmlMenuTest, TheWindowGoesWithItsReportOpen)
{
    QtMessageBoxes realBoxes;
    open(&realBoxes);
    const auto openBox = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox *>(widget) && widget->isVisible())
                return qobject_cast<QMessageBox *>(widget);
        }
        return static_cast<QMessageBox *>(nullptr);
    };
    // Polled from any loop, the box's own included, as the tray's exit would come.
    QPointer<QMessageBox> report;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (window && (report = openBox()))
            window->close();
    });
    closer.start(10);
    files.chosen = QStringLiteral(HYT_FIXTURES_DIR "/opml/quiterss.opml");
    pick(QStringLiteral("导入OPML…"));
    ASSERT_TRUE(waitUntil([&] { return !window; }));
    EXPECT_EQ(report, nullptr);
    EXPECT_EQ(openBox(), nullptr);
    EXPECT_EQ(storedSources(), 4);
}
