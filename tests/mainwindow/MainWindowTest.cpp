/*
 * Runs the main window against fakes for the shell, the tray, the browser pane and the other
 * windows, with a temporary database and a loopback HTTP server behind it. Each test gets its
 * window from the fixture's window(), calls Load() and then acts as a user would, through mouse,
 * keys, menu or tray events. Results are read from the widgets, from what the fakes recorded and
 * from the database tables. The fakes and the database live as long as the fixture, so a test that
 * builds several windows shares them and clears a record before it counts again.
 */
#include "mainwindow/MainWindow.h"

#include "feeds/FeedReader.h"
#include "widgets/LinkLabel.h"
#include "mainwindow/OtherWindows.h"
#include "platform/NetworkFetcher.h"
#include "support/FakeBrowserPane.h"
#include "support/FakeShell.h"
#include "support/FakeTray.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/RssBuilder.h"
#include "support/TempDatabase.h"
#include "support/Wait.h"
#include "support/SkinProbe.h"
#include "support/ShownCaption.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

using namespace hyt;
using namespace hyt::test;

namespace {

// Stands in for the other windows: nothing opens, each request leaves a word in calls, so a test
// can compare which windows were asked for and in what order.
class RecordingWindows : public OtherWindows {
public:
    void showHistory() override { calls << QStringLiteral("history"); }
    void showSources() override { calls << QStringLiteral("sources"); }
    void showAbout() override { calls << QStringLiteral("about"); }
    void showPopup() override { calls << QStringLiteral("popup"); }
    void closeAll() override { calls << QStringLiteral("closeAll"); }
    QStringList calls;
};

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
    {
        // The delivered sources live on the internet; nothing here may fetch them.
        db.exec(QStringLiteral("delete from rssid"));
    }

    // Builds a window with its own ReaderState and leaves the call of Load() to the test, which
    // can change settings first. An empty path means the fixture's database; another path can name
    // a missing file. The returned reference is good until the next call, which destroys this
    // window.
    MainWindow &window(const QString &databasePath = {})
    {
        // The old window goes after the new one has taken the browser pane's widget.
        auto state = std::make_unique<ReaderState>(reader, databasePath.isEmpty() ? db.path() : databasePath);
        MainWindow::Services services;
        services.state = state.get();
        services.settings.bannerAddress = server.url(QStringLiteral("/banner.html"));
        services.settings.labelLinks = labelLinks;
        services.shell = &shell;
        services.tray = &tray;
        services.browser = &browser;
        services.others = &others;
        auto window = std::make_unique<MainWindow>(services);
        // The window goes in first: this assignment destroys the old window while the old state it
        // points to still exists. The other way round it would be left for a moment with a
        // dangling pointer.
        m_window = std::move(window);
        m_state = std::move(state);
        return *m_window;
    }

    // Settings are rows of csb, with the name in csm and the value in cs. The update changes a row
    // that exists and adds none.
    void setSetting(const char *name, int value)
    {
        db.exec(QStringLiteral("update csb set cs = %1 where csm = '%2'").arg(value).arg(QLatin1String(name)));
    }

    // Shows a served feed in the list and waits for its rows.
    void show(MainWindow &w, const QByteArray &feed, int rows)
    {
        LoopbackHttpServer::Response response;
        response.body = feed;
        server.setResponse(QStringLiteral("/feed.xml"), response);
        // The list fills some time after this call returns, so the wait goes by the number of
        // rows. That number must differ from what the list held before, or the wait would end at
        // once on the old rows.
        w.RssXmlPrase(server.url(QStringLiteral("/feed.xml")), QStringLiteral("1"));
        ASSERT_TRUE(waitUntil([&] { return w.lvItem()->topLevelItemCount() == rows; }));
    }

    void doubleClick(MainWindow &w, int row)
    {
        QTreeWidget *list = w.lvItem();
        // Item rectangles are worked out lazily; without a forced layout the rectangle of a row
        // just added could be stale and the click land elsewhere.
        list->doItemsLayout();
        const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
        // A view takes a double click only on the row its press began on.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    TempDatabase db;
    LoopbackHttpServer server;
    NetworkFetcher fetcher;
    FeedReader reader{fetcher};
    FakeShell shell;
    FakeTray tray;
    FakeBrowserPane browser;
    RecordingWindows others;
    // The position in this list is the index of the Label3 that opens the link, so the order
    // matters to the tests.
    const QStringList labelLinks{QStringLiteral("https://label0.example/"), QStringLiteral("https://label1.example/"),
                                 QStringLiteral("https://label2.example/"), QStringLiteral("https://label3.example/"),
                                 QStringLiteral("https://label4.example/"), QStringLiteral("https://label5.example/")};

private:
    // Members are destroyed in reverse order, so the window goes before the state it points to,
    // and both go before the fakes, the server and the database above.
    std::unique_ptr<ReaderState> m_state;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace

TEST_F(MainWindowTest, FreshStartShowsAnEmptyDisabledListAndPutsTheTrayUp)
{
    MainWindow &w = window();
    w.Load();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("鸿阅台"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);

    QTreeWidget *list = w.lvItem();
    // The list stays disabled until a feed is shown in it.
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(list->topLevelItemCount(), 0);
    ASSERT_EQ(list->columnCount(), 4);
    const QStringList captions{list->headerItem()->text(0), list->headerItem()->text(1), list->headerItem()->text(2),
                               list->headerItem()->text(3)};
    EXPECT_EQ(captions, (QStringList{QStringLiteral("标题"), QStringLiteral("链接"), QStringLiteral("作者"), QStringLiteral("日期")}));
    EXPECT_EQ(list->property("Tag").toString(), QStringLiteral("120   480   12675   6855   "));
    EXPECT_TRUE(w.Label1()->text().isEmpty());
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("当前栏目:"));

    EXPECT_TRUE(tray.added);
    // The window pads its tip with blanks to 64 characters, 3 of text and 61 spaces, while the
    // tray receives the text without the padding.
    EXPECT_EQ(w.tray().lastTip(), QStringLiteral("鸿阅台") + QString(61, QLatin1Char(' ')));
    EXPECT_EQ(tray.tip, QStringLiteral("鸿阅台"));
    // The pane goes to a blank page first and to the banner second; the comparison covers the
    // order and rules out further navigations.
    EXPECT_EQ(browser.navigations,
              (QList<QUrl>{QUrl(QStringLiteral("about:blank")), QUrl(server.url(QStringLiteral("/banner.html")))}));
    EXPECT_TRUE(browser.silent);
    EXPECT_TRUE(w.cycle().Timer3().isActive());
    EXPECT_TRUE(w.Timer4().isActive());
    EXPECT_EQ(w.cycle().Timer2Ticks(), 1);
    EXPECT_EQ(w.cycle().PopupPending(), 0);
}

TEST_F(MainWindowTest, ControlsCarryTheirDesignNamesAndPlaces)
{
    MainWindow &w = window();
    w.Load();
    // Each Tag holds four numbers, each followed by three spaces, the last one too. The comparison
    // is exact, so the trailing blanks belong to the expected text. An index in brackets is part
    // of the object name and not a lookup into an array.
    const struct {
        const char *name;
        const char *tag;
    } controls[] = {
        {"Label2", "120   120   855   255   "},   {"Label1", "1080   120   2055   255   "},
        {"Command3", "3240   45   855   375   "}, {"Command2", "4320   45   855   375   "},
        {"Label3(0)", "5400   150   855   255   "}, {"Label3(3)", "11400   150   735   255   "},
        {"Label4", "12360   150   375   225   "}, {"Picture1", "0   7305   12885   1455   "},
        {"WebBrowser1", "0   0   12855   1455   "},
    };
    for (const auto &c : controls) {
        QWidget *control = w.findChild<QWidget *>(QLatin1String(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->property("Tag").toString(), QLatin1String(c.tag)) << c.name;
    }
    // These two are never seen themselves; they carry the icons that the tray blinks between, with
    // Picture2(1) as the alternate look.
    for (const char *name : {"Picture2(0)", "Picture2(1)"}) {
        QWidget *picture = w.findChild<QWidget *>(QLatin1String(name));
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->isVisible());
        EXPECT_FALSE(picture->property("icon").value<QIcon>().isNull());
    }
}

TEST_F(MainWindowTest, HideAtStartFollowsTheSettingAndHidesWhenItCannotBeRead)
{
    // Both -1 and 1 hide the window, 0 and 2 show it, and a missing row counts as hide. So the
    // test is neither for non-zero nor for -1 alone.
    const struct {
        const char *sql;
        bool hidden;
    } cases[] = {
        {"update csb set cs = 0 where csm = 'yc'", false},
        {"update csb set cs = -1 where csm = 'yc'", true},
        {"update csb set cs = 1 where csm = 'yc'", true},
        {"update csb set cs = 2 where csm = 'yc'", false},
        {"delete from csb where csm = 'yc'", true},
    };
    for (const auto &c : cases) {
        // A new database for each case, since the last one deletes the row for good. Its sources
        // have to be removed again, because the fixture's constructor cleared those of db alone.
        TempDatabase fresh;
        fresh.exec(QStringLiteral("delete from rssid"));
        fresh.exec(QLatin1String(c.sql));
        MainWindow &w = window(fresh.path());
        w.Load();
        EXPECT_EQ(w.isVisible(), !c.hidden) << c.sql;
        EXPECT_TRUE(tray.added);
    }
    // A database that cannot be opened gives the same result as a missing row: the window starts
    // hidden.
    MainWindow &w = window(db.folder() + QStringLiteral("/missing.mdb"));
    w.Load();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, ClosingHidesToTheTrayUntilTheSettingIsOff)
{
    MainWindow &w = window();
    w.Load();
    QSignalSpy ended(&w, &MainWindow::ended);
    // close() returns false when the window refuses to close. Here it turns the close into a hide,
    // so ended must not be sent.
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ended.isEmpty());

    // Changed elsewhere between two closes: the next close reads it afresh.
    setSetting("gb", 0);
    w.show();
    EXPECT_TRUE(w.close());
    EXPECT_EQ(ended.size(), 1);
}

TEST_F(MainWindowTest, ClosingWithoutReadableSettingsHides)
{
    MainWindow &w = window(db.folder() + QStringLiteral("/missing.mdb"));
    w.Load();
    // Without readable settings Load() leaves the window hidden, so it is shown by hand to give
    // the close something to hide.
    w.show();
    QSignalSpy ended(&w, &MainWindow::ended);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(ended.isEmpty());
}

TEST_F(MainWindowTest, ExitClosesTheOtherWindowsThenEnds)
{
    MainWindow &w = window();
    w.Load();
    QSignalSpy ended(&w, &MainWindow::ended);
    QAction *quit = w.mnuTray()->findChild<QAction *>(QStringLiteral("mnuTrayClose"));
    ASSERT_NE(quit, nullptr);
    quit->trigger();
    // gb is untouched and would turn a plain close into a hide. Exit has to get past it, which is
    // why the request is kept in a flag of its own.
    EXPECT_TRUE(w.ExitRequested());
    EXPECT_EQ(others.calls, QStringList{QStringLiteral("closeAll")});
    EXPECT_EQ(ended.size(), 1);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, TrayMenuHasItsThreeLines)
{
    MainWindow &w = window();
    w.Load();
    const QList<QAction *> actions = w.mnuTray()->actions();
    // The separator is an action as well, so two entries and a line make three.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("查询历史记录●RSS源添加查看"));
    EXPECT_EQ(actions[0]->objectName(), QStringLiteral("DKZC"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("退出"));

    w.hide();
    actions[0]->trigger();
    EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWindowTest, TrayClicksRestoreTheWindowAndHoverOpensThePopupOnce)
{
    setSetting("yc", -1);
    MainWindow &w = window();
    w.Load();
    ASSERT_FALSE(w.isVisible());
    tray.raise(Tray::kLeftButtonUp);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);

    // With no popup waiting, moving over the icon must do nothing.
    tray.raise(Tray::kMouseMove);
    EXPECT_TRUE(others.calls.isEmpty());

    LoopbackHttpServer::Response feed;
    feed.body = rssDocumentOf(QStringLiteral("新"), 2);
    server.setResponse(QStringLiteral("/f.xml"), feed);
    // The row is added after Load(), in time for the first pass, which is started by hand below
    // instead of after Timer3's ten seconds.
    db.exec(QStringLiteral("insert into rssid (bt, lj, gx, bs) values ('源', '%1', -1, 0)").arg(server.url(QStringLiteral("/f.xml"))));
    QSignalSpy pass(&w.cycle(), &UpdateCycle::passFinished);
    w.cycle().onTimer3();
    ASSERT_TRUE(waitUntil([&] { return !pass.isEmpty(); }));
    EXPECT_TRUE(tray.watching);

    // Blinking goes through the tray: the alternate look first.
    const qint64 shownBefore = tray.icons.size();
    w.cycle().onTimer1();
    ASSERT_EQ(tray.icons.size(), shownBefore + 1);
    // Copies of a QIcon share their cache key, so equal keys mean that the tray was given this
    // very icon and not one that looks alike.
    EXPECT_EQ(tray.icons.last(), w.Picture2(1)->property("icon").value<QIcon>().cacheKey());

    // The first move opens the popup and clears the waiting flag; the second finds nothing
    // waiting, so one call is recorded. The tray stops watching the mouse at the same time.
    tray.raise(Tray::kMouseMove);
    tray.raise(Tray::kMouseMove);
    EXPECT_EQ(others.calls, QStringList{QStringLiteral("popup")});
    EXPECT_EQ(w.cycle().PopupPending(), 0);
    EXPECT_FALSE(tray.watching);
}

TEST_F(MainWindowTest, MinimisingHidesTheWindow)
{
    MainWindow &w = window();
    w.Load();
    // Load() maximises the window, so it is brought to its normal size before it is minimised.
    // Hiding may come a little after the state change, hence the wait.
    w.showNormal();
    ASSERT_TRUE(w.isVisible());
    w.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(waitUntil([&] { return !w.isVisible(); }, std::chrono::seconds(2)));
}

TEST_F(MainWindowTest, ListShowsTheSourceAndDoubleClickOpensAndMarks)
{
    MainWindow &w = window();
    w.Load();
    // The apostrophe would end an SQL string early and the ampersand could be lost on the way to
    // the shell, so this link checks both the marking and the opening.
    const QString shared = QStringLiteral("http://news.example/it's?a=1&b=2");
    show(w,
         rssDocument({{QStringLiteral("第一条"), shared, QStringLiteral("d1"), QStringLiteral("甲")},
                      {QStringLiteral("第二条"), shared, QStringLiteral("d2"), QStringLiteral("乙")},
                      {QStringLiteral("没有链接"), std::nullopt, {}, {}}}),
         3);
    QTreeWidget *list = w.lvItem();
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("第一条"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), shared);
    // The builder takes title, link, date, author, while the list shows title, link, author, date:
    // d1 is given third and appears in column 3, counted from 0.
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("甲"));
    EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("d1"));

    // The second row shares the first one's link: only the first stored item is marked.
    doubleClick(w, 1);
    // Row 1 was clicked, yet the mark lands on 第一条, because the item is looked up by its link and
    // the first match wins.
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_EQ(shell.opened[0], QUrl(shared));
    EXPECT_EQ(db.joined(QStringLiteral("select bt || '=' || kk from newrss order by rowid")),
              QStringLiteral("第一条=1\n第二条=0\n没有链接=0"));

    doubleClick(w, 2);   // no link: nothing at all
    EXPECT_EQ(shell.opened.size(), 1);

    show(w, rssDocumentOf(QStringLiteral("x"), 1), 1);   // another source in between
    // The row counts go from 3 to 1 to 2, so each wait in show() can tell the new list from the
    // old. The red of row 0 now comes from the kk mark stored earlier, not from the click itself.
    show(w,
         rssDocument({{QStringLiteral("第一条"), shared, {}, {}}, {QStringLiteral("第二条"), shared, {}, {}}}), 2);
    EXPECT_EQ(list->topLevelItem(0)->foreground(0).color(), QColor(255, 0, 0));
    EXPECT_NE(list->topLevelItem(1)->foreground(0).color(), QColor(255, 0, 0));
}

// A feed of thousands goes into the list over turns of the loop; another
// source shown before it is all in leaves that source's rows only.
TEST_F(MainWindowTest, AnotherSourceShownWhileABigListFillsLeavesOnlyItsRows)
{
    MainWindow &w = window();
    w.Load();
    QTreeWidget *list = w.lvItem();
    bool shownAgain = false;
    int listedFirst = -1;
    // Of the many insertions the first alone counts: listedFirst starts at -1, takes the number of
    // rows present at that moment and then shuts the handler off.
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, &w, [&] {
        if (listedFirst >= 0)
            return;
        listedFirst = list->topLevelItemCount();
        // The user clicks another source as the first rows show.
        QTimer::singleShot(0, &w, [&] {
            LoopbackHttpServer::Response small;
            small.body = rssDocumentOf(QStringLiteral("small"), 3);
            server.setResponse(QStringLiteral("/small.xml"), small);
            w.RssXmlPrase(server.url(QStringLiteral("/small.xml")), QStringLiteral("2"));
            shownAgain = true;
        });
    });
    LoopbackHttpServer::Response big;
    big.body = rssDocumentOf(QStringLiteral("big"), 2500);
    server.setResponse(QStringLiteral("/big.xml"), big);
    w.RssXmlPrase(server.url(QStringLiteral("/big.xml")), QStringLiteral("1"));

    // shownAgain is part of the condition so that a count of 3 is accepted only after the second
    // source was asked for.
    ASSERT_TRUE(waitUntil([&] { return shownAgain && list->topLevelItemCount() == 3; }));
    EXPECT_LT(listedFirst, 2500) << "the big list went in in one turn";
    // Leftover batches of the big list would arrive in later turns; the pause gives them the
    // chance to show up as rows too many.
    QTest::qWait(100);
    QStringList titles;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        titles << list->topLevelItem(row)->text(0);
    EXPECT_EQ(titles.size(), 3);
    EXPECT_TRUE(titles.filter(QStringLiteral("big")).isEmpty()) << titles.join(u',').toStdString();
}

TEST_F(MainWindowTest, EnterOnTheSelectedRowOpensAndMarksItAsADoubleClickDoes)
{
    MainWindow &w = window();
    w.Load();
    const QString link = QStringLiteral("http://news.example/enter");
    show(w, rssDocument({{QStringLiteral("第一条"), QStringLiteral("http://news.example/1"), {}, {}},
                         {QStringLiteral("第二条"), link, {}, {}}}), 2);
    QTreeWidget *list = w.lvItem();
    // Enter without a selected row has to be harmless. The shell must still be empty before the
    // loop, which checks the main Return key and the keypad's Enter in turn.
    QTest::keyClick(list, Qt::Key_Return);   // nothing selected
    EXPECT_TRUE(shell.opened.isEmpty());
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        shell.opened.clear();
        list->setCurrentItem(list->topLevelItem(1));
        QTest::keyClick(list, key);
        EXPECT_EQ(shell.opened, QList<QUrl>{QUrl(link)});
    }
    EXPECT_EQ(db.joined(QStringLiteral("select bt || '=' || kk from newrss order by rowid")), QStringLiteral("第一条=0\n第二条=1"));
}

// lvItem keeps its design widths, the last column too.
TEST_F(MainWindowTest, NewsListColumnsHaveTheirDesignWidths)
{
    MainWindow &w = window();
    w.Load();
    // The four widths add up to 946, well below 1600, so a last column that stretched to fill the
    // list would be noticed.
    w.resize(1600, 1000);
    QTreeWidget *list = w.lvItem();
    const int widths[] = {433, 280, 100, 133};
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(list->columnWidth(column), widths[column]) << column;
}

TEST_F(MainWindowTest, LinksThatAreNotWebOrMailAreNotOpenedButStillMarked)
{
    MainWindow &w = window();
    w.Load();
    // The three links differ, so each double click marks its own item and the count reaches 3
    // although nothing was opened or started.
    show(w,
         rssDocument({{QStringLiteral("file"), QStringLiteral("file:///etc/passwd"), {}, {}},
                      {QStringLiteral("script"), QStringLiteral("javascript:alert(1)"), {}, {}},
                      {QStringLiteral("program"), QStringLiteral("C:\\Windows\\System32\\calc.exe"), {}, {}}}),
         3);
    for (int row = 0; row < 3; ++row)
        doubleClick(w, row);
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_TRUE(shell.started.isEmpty());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss where kk = 1")).toInt(), 3);
}

TEST_F(MainWindowTest, DoubleClickOnAnEmptyListDoesNothing)
{
    MainWindow &w = window();
    w.Load();
    // An empty list is disabled and would swallow the click, so it is enabled by hand to let the
    // double click reach the handler with no row under it.
    w.lvItem()->setEnabled(true);
    QTest::mouseDClick(w.lvItem()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(shell.opened.isEmpty());
}

TEST_F(MainWindowTest, ButtonsAndAboutLabelOpenTheirWindows)
{
    MainWindow &w = window();
    w.Load();
    QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("Command3")), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("Command2")), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("Label4")), Qt::LeftButton);
    EXPECT_EQ(others.calls, (QStringList{QStringLiteral("history"), QStringLiteral("sources"), QStringLiteral("about")}));
}

TEST_F(MainWindowTest, AltROpensTheSourcesWindowAndTheListHasAName)
{
    MainWindow &w = window();
    w.Load();
    // A shortcut reaches the button only in the active window, so the key has to wait for the
    // activation.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_R, Qt::AltModifier);
    // The button shows itself pressed a moment, then clicks.
    EXPECT_TRUE(waitUntil([&] { return !others.calls.isEmpty(); }));
    EXPECT_EQ(others.calls, QStringList{QStringLiteral("sources")});
    EXPECT_EQ(shownCaption(w.findChild<QPushButton *>(QStringLiteral("Command2"))->text()), QStringLiteral("RSS源"));
    EXPECT_EQ(accessibleName(w.lvItem()), QStringLiteral("当前栏目"));
}

namespace {

// Both the type and the name must match; without such a label the result is null, so callers have
// to stay within 0 to 5.
LinkLabel *label3(MainWindow &w, int index)
{
    return w.findChild<LinkLabel *>(QStringLiteral("Label3(%1)").arg(index));
}

// As #rrggbb, readable in a failure message.
QString colourOf(QWidget *label)
{
    return label->palette().color(QPalette::WindowText).name();
}

} // namespace

TEST_F(MainWindowTest, EachLinkLabelOpensItsOwnLink)
{
    MainWindow &w = window();
    w.Load();
    // One label is tied to its caption first, so that a shift of captions against links would
    // show; the loop below then covers all six in index order.
    ASSERT_EQ(label3(w, 3)->text(), QStringLiteral("购物客"));
    QTest::mouseClick(label3(w, 3), Qt::LeftButton);
    EXPECT_EQ(shell.opened, QList<QUrl>{QUrl(labelLinks[3])});

    shell.opened.clear();
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(label3(w, i), Qt::LeftButton);
    QList<QUrl> expected;
    for (const QString &link : labelLinks)
        expected << QUrl(link);
    EXPECT_EQ(shell.opened, expected);
}

TEST_F(MainWindowTest, TabTakesTheLinksLeftToRightAndEnterOrSpaceOpensThem)
{
    MainWindow &w = window();
    w.Load();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.findChild<QWidget *>(QStringLiteral("Command2"))->setFocus();
    // Tab follows the places on screen, not the indexes: Label3(3) stands at 11400, just before
    // Label4 at 12360, and therefore comes after Label3(4) and Label3(5).
    const struct {
        const char *stop;
        Qt::Key key;
        int link;   // -1: the about box
    } stops[] = {
        {"Label3(0)", Qt::Key_Return, 0}, {"Label3(1)", Qt::Key_Space, 1}, {"Label3(2)", Qt::Key_Enter, 2},
        {"Label3(4)", Qt::Key_Return, 4}, {"Label3(5)", Qt::Key_Space, 5}, {"Label3(3)", Qt::Key_Return, 3},
        {"Label4", Qt::Key_Space, -1},
    };
    for (const auto &s : stops) {
        SCOPED_TRACE(s.stop);
        // The key goes to whatever has the focus, so each round carries on from the stop before
        // it, and a wrong stop ends the test at once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_EQ(focus->objectName(), QLatin1String(s.stop));
        // Both records are emptied before the key, so what is found afterwards comes from this
        // stop alone.
        shell.opened.clear();
        others.calls.clear();
        QTest::keyClick(focus, s.key);
        if (s.link < 0) {
            EXPECT_EQ(others.calls, QStringList{QStringLiteral("about")});
            EXPECT_TRUE(shell.opened.isEmpty());
        } else {
            EXPECT_EQ(shell.opened, QList<QUrl>{QUrl(labelLinks[s.link])});
        }
    }
}

TEST_F(MainWindowTest, ALinkWithTheFocusWearsAFocusMark)
{
    MainWindow &w = window();
    w.Load();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QWidget *about = w.findChild<QWidget *>(QStringLiteral("Label4"));
    QWidget *button = w.findChild<QWidget *>(QStringLiteral("Command3"));
    // The cast gives both entries the same type, which the braced list needs in order to be
    // deduced.
    for (QWidget *label : {static_cast<QWidget *>(label3(w, 0)), about}) {
        SCOPED_TRACE(label->objectName().toStdString());
        // The focus is parked on a button first, so the plain picture is taken without a mark
        // whatever the previous round left behind.
        button->setFocus();
        const QImage plain = label->grab().toImage();
        label->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(label->hasFocus());
        const QImage marked = label->grab().toImage();
        // The mark runs round the label's edge.
        int edge = 0;
        int marks = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                if (x > 0 && y > 0 && x < plain.width() - 1 && y < plain.height() - 1)
                    continue;
                // Pixels on the rim are counted and the inner ones skipped: a label of 20 by 10
                // has 56 of them, so more than 28 must change. Half is enough because a dotted
                // mark leaves gaps.
                ++edge;
                marks += plain.pixel(x, y) != marked.pixel(x, y);
            }
        EXPECT_GT(marks, edge / 2) << marks << " of " << edge;
        button->setFocus();
        EXPECT_EQ(label->grab().toImage(), plain);
    }
}

TEST_F(MainWindowTest, HoveredLinkLabelsStayRedUntilTheMouseCrossesTheBareSurface)
{
    const QString red = QColor(255, 0, 0).name(), blue = QColor(0, 0, 192).name();
    MainWindow &w = window();
    w.Load();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Three pixels to the left of the first link there should be bare window. The check below
    // makes sure, since a child at that point would take the mouse move and the labels would stay
    // red.
    const QPoint bare = label3(w, 0)->geometry().topLeft() - QPoint(3, 0);
    ASSERT_EQ(w.childAt(bare), nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(colourOf(label3(w, i)), blue) << i;

    QTest::mouseMove(label3(w, 3), label3(w, 3)->rect().center());
    EXPECT_EQ(colourOf(label3(w, 3)), red);
    EXPECT_EQ(colourOf(label3(w, 4)), blue);

    // Straight onto the next label, then onto the list: both stay red.
    QTest::mouseMove(label3(w, 4), label3(w, 4)->rect().center());
    // Leaving a label does not reset it, and neither does moving over another child. The window
    // itself has to receive a move, and that single move turns all the labels blue again.
    QTest::mouseMove(w.lvItem()->viewport(), w.lvItem()->viewport()->rect().center());
    EXPECT_EQ(colourOf(label3(w, 3)), red);
    EXPECT_EQ(colourOf(label3(w, 4)), red);
    EXPECT_EQ(colourOf(label3(w, 0)), blue);

    QTest::mouseMove(&w, bare);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(colourOf(label3(w, i)), blue) << i;
}

TEST_F(MainWindowTest, LoadSkinsTheWindowAndItsButtons)
{
    MainWindow &w = window();
    w.Load();
    EXPECT_TRUE(buttonsSkinned(&w));
    EXPECT_TRUE(skinAttached(w.findChild<QWidget *>(QStringLiteral("Command3"))));
    EXPECT_TRUE(skinAttached(w.findChild<QWidget *>(QStringLiteral("Command2"))));
    // The bottom pane holds the browser, which holds widgets of its own.
    QWidget *pane = w.findChild<QWidget *>(QStringLiteral("Picture1"));
    EXPECT_TRUE(skinAttached(pane));
    for (QWidget *inner : pane->findChildren<QWidget *>())
        EXPECT_TRUE(skinAttached(inner)) << inner->objectName().toStdString();
    EXPECT_TRUE(skinAttached(w.findChild<QWidget *>(QStringLiteral("WebBrowser1"))));
}
