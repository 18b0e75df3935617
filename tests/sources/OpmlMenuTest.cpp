#include "sources/SourcesWindow.h"

#include "feeds/FeedReader.h"
#include "feeds/OpmlReader.h"
#include "platform/NetworkFetcher.h"
#include "support/FakeFileDialogs.h"
#include "support/FakeMessageBoxes.h"
#include "support/QtPrinters.h"
#include "support/TempDatabase.h"
#include "support/Wait.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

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
    ~OpmlMenuTest() override { delete window; }

    void open()
    {
        SourcesWindow::Services services;
        services.databasePath = db.path();
        services.boxes = &boxes;
        services.files = &files;
        services.reader = &reader;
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
    }

    TempDatabase db;
    NetworkFetcher fetcher;
    FeedReader reader{fetcher};
    FakeMessageBoxes boxes;
    FakeFileDialogs files;
    SourcesWindow *window = nullptr;
    QTemporaryDir dir;
};

} // namespace

TEST_F(OpmlMenuTest, ImportAddsTheFileAndSaysHowMany)
{
    open();
    importFile(QStringLiteral(HYT_FIXTURES_DIR "/opml/nested-folders.opml"));
    EXPECT_EQ(files.asked, QStringList{QStringLiteral("导入OPML")});
    EXPECT_EQ(boxes.informed, QStringList{QStringLiteral("已导入 4 个RSS源，1 个已存在。")});
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("少数派"), QStringLiteral("只有标题"), QString(),
                                         QStringLiteral("Tom & Jerry 中文 <b>"), QStringLiteral("Old Reader")}));
    // Imported sources are updated by the passes.
    EXPECT_EQ(list()->topLevelItem(1)->checkState(0), Qt::Checked);

    importFile(dir.filePath(QStringLiteral("missing.opml")));
    ASSERT_EQ(boxes.informed.size(), 2);
    EXPECT_TRUE(boxes.informed.last().startsWith(QStringLiteral("导入OPML失败："))) << boxes.informed.last().toStdString();
}

TEST_F(OpmlMenuTest, ExportWritesEverySourceAndCancelDoesNothing)
{
    open();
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
    EXPECT_EQ(*sources, (QList<OpmlSource>{{QStringLiteral("少数派"), QStringLiteral("https://SSPAI.example/feed"), false}}));
}

TEST_F(OpmlMenuTest, ClosingTheWindowDuringAnImportLeavesNoReport)
{
    open();
    files.chosen = QStringLiteral(HYT_FIXTURES_DIR "/opml/quiterss.opml");
    pick(QStringLiteral("导入OPML…"));
    delete window;
    window = nullptr;
    // The worker runs jobs in order: once a later one is back, the import is done.
    bool drained = false;
    CancelToken client;
    reader.worker().run<bool>(client, [] { return true; }, [&](bool &) { drained = true; });
    ASSERT_TRUE(waitUntil([&] { return drained; }));
    EXPECT_TRUE(boxes.informed.isEmpty());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from rssid")).toInt(), 4);
}
