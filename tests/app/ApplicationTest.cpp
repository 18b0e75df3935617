/*
 * Drives the started program from outside, by clicks, tray events, messages and timer calls, and
 * checks its windows, tray icon and update cycle. The fixture starts the program before each test,
 * so database changes made in a test reach a running program. Most of the program's answers are
 * checked right after the call that causes them; those that need the event loop, such as a
 * finished pass or the ended signal, are awaited with waitUntil(). CloseRecorder notes the order
 * in which windows get their close events, which the exit tests compare with a fixed list.
 */
#include "support/QtPrinters.h"
#include "support/TestApplication.h"
#include "support/Wait.h"

#include "feeds/UpdateCycle.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace hyt::test {
namespace {

// Records the order in which windows are asked to close.
class CloseRecorder : public QObject {
public:
    // The window must exist already, since the filter is installed on it without a null check. The
    // name is what appears in `order`.
    void watch(QWidget *window, const QString &name)
    {
        window->installEventFilter(this);
        m_names[window] = name;
    }
    QStringList order;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            order << m_names.value(watched);
        // The event is only noted, never held back: the window still decides for itself whether it
        // closes.
        return false;
    }

private:
    // Keyed by QObject because that is what eventFilter() is given; the pointers serve as keys and
    // are not followed.
    QHash<QObject *, QString> m_names;
};

class ApplicationTest : public ::testing::Test {
protected:
    ApplicationTest()
    {
        // Written before the start, so the program finds the value from its first read on.
        program.database.exec(QStringLiteral("update csb set cs = 0 where csm = 'yc'"));
        program.make().start();
    }

    UpdateCycle &cycle() { return program.app->state().cycle(); }

    // A first pass that finds the source's three items.
    void passWithNewItems()
    {
        // The spy has to be listening before onTimer3() starts the pass. It is new in each call
        // and so counts from zero.
        QSignalSpy passes(&cycle(), &UpdateCycle::passFinished);
        cycle().onTimer3();
        ASSERT_TRUE(waitUntil([&] { return passes.size() == 1; }, 20s));
        ASSERT_EQ(program.app->state().newItems().count(), 3);
        ASSERT_NE(cycle().PopupPending(), 0);
        const auto fetched = program.app->state().fetchLog().last(program.feedAddress());
        // Asserted before the entry is read through the pointer-like result below.
        ASSERT_TRUE(fetched) << "the pass recorded no fetch";
        EXPECT_EQ(fetched->newItems, 3);
    }

    // Clicks the middle of a main window control found by its object name. An ASSERT that fails in
    // here leaves only this helper; callers wrap the call in ASSERT_NO_FATAL_FAILURE so that the
    // test stops too.
    void click(const char *control)
    {
        auto *widget = program.main().findChild<QWidget *>(QLatin1String(control));
        ASSERT_NE(widget, nullptr) << control;
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    TestApplication program;
};

TEST_F(ApplicationTest, HoverWhileItemsWaitOpensThePopupAndPausesTheCycleUntilItCloses)
{
    ASSERT_NO_FATAL_FAILURE(passWithNewItems());
    ASSERT_TRUE(cycle().Timer1().isActive()) << "the tray icon does not blink";
    // Some ticks of the cycle went by before the pass stopped it.
    cycle().onTimer2();
    cycle().onTimer2();
    // A count other than zero makes a reset visible: the same 3 must still stand after the popup
    // has closed.
    const qint16 ticks = cycle().Timer2Ticks();
    ASSERT_EQ(ticks, 3);

    program.tray.raise(Tray::kMouseMove);
    QWidget *popup = program.app->popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    auto *rows = popup->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->topLevelItemCount(), 3);
    // Opening the popup uses up the pending mark that passWithNewItems() found set, and both
    // timers rest until it closes.
    EXPECT_EQ(cycle().PopupPending(), 0);
    EXPECT_FALSE(cycle().Timer1().isActive()) << "the blink goes on while the popup is open";
    EXPECT_FALSE(cycle().Timer2().isActive());

    // A second hover opens nothing new.
    program.tray.raise(Tray::kMouseMove);
    EXPECT_EQ(program.app->popup(), popup);

    popup->close();
    // Closing restarts Timer2 but not the blink, because the new items are dropped with the popup
    // and nothing is left to announce.
    EXPECT_TRUE(cycle().Timer2().isActive()) << "the cycle never restarts";
    EXPECT_FALSE(cycle().Timer1().isActive());
    EXPECT_EQ(program.app->state().newItems().count(), 0);
    EXPECT_EQ(cycle().Timer2Ticks(), ticks) << "closing the popup reset the tick count";
}

TEST_F(ApplicationTest, ASourceClickFillsTheListAndWritesItsNameAsText)
{
    // As rich text this would be drawn as 粗&源, without its tags. text() returns the marked string
    // either way, so only the width check below tells the two apart: the label must be at least as
    // wide as the string with every tag written out.
    const QString marked = QStringLiteral("<b>粗</b>&amp;<i>源</i>");
    program.database.exec(QStringLiteral("update rssid set bt = '%1'").arg(marked));
    // Hidden first, so that finding it visible at the end shows it was brought up again.
    program.main().hide();
    ASSERT_NO_FATAL_FAILURE(click("Command2"));
    QWidget *sources = program.app->sources();
    ASSERT_NE(sources, nullptr);
    auto *list = sources->findChild<QTreeWidget *>(QStringLiteral("ListRss"));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // An item view puts off its layout until it is needed; doing it now gives the row a valid
    // rectangle to click in.
    list->doItemsLayout();
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 10, row.center().y()));

    QLabel *label1 = program.main().Label1();
    EXPECT_EQ(label1->text(), marked);
    EXPECT_GE(label1->sizeHint().width(), label1->fontMetrics().horizontalAdvance(marked)) << "the name was drawn as rich text";
    EXPECT_TRUE(program.main().isVisible());
    EXPECT_TRUE(program.main().lvItem()->isEnabled());
    // The rows come in through the event loop, so they are awaited; the fetch log is read only
    // after all three are there.
    EXPECT_TRUE(waitUntil([&] { return program.main().lvItem()->topLevelItemCount() == 3; }, 20s));
    const auto fetched = program.app->state().fetchLog().last(program.feedAddress());
    ASSERT_TRUE(fetched) << "showing the source recorded no fetch";
    EXPECT_EQ(fetched->itemsRead, 3);
}

// What a second start of the program hands over: the main window comes up; an
// address waits in the sources window for 添加; an OPML import made beside the
// reader shows in the open list.
TEST_F(ApplicationTest, MessagesFromAnotherStartShowOfferAndReload)
{
    program.main().hide();
    program.app->receive({QStringLiteral("show")});
    EXPECT_TRUE(program.main().isVisible());

    const QString offered = QStringLiteral("http://127.0.0.1:9/新闻.xml");
    program.app->receive({QStringLiteral("offer"), offered});
    QWidget *sources = program.app->sources();
    ASSERT_NE(sources, nullptr);
    EXPECT_TRUE(sources->isVisible());
    auto *name = sources->findChild<QLineEdit *>(QStringLiteral("Text1"));
    auto *address = sources->findChild<QLineEdit *>(QStringLiteral("Text2"));
    ASSERT_TRUE(name && address);
    EXPECT_EQ(address->text(), offered);
    EXPECT_TRUE(name->text().isEmpty());
    // Still the one source from the start: an offer fills the address field and writes nothing to
    // the database.
    EXPECT_EQ(program.database.scalar(QStringLiteral("select count(*) from rssid")).toInt(), 1) << "added without 添加";

    auto *list = sources->findChild<QTreeWidget *>(QStringLiteral("ListRss"));
    // Goes past the program straight into the database, as another process would, so the list
    // stays at 1 row until the reload message.
    program.database.exec(QStringLiteral("insert into rssid (bt, lj, gx, bs) values ('导入', 'http://127.0.0.1:9/imported.xml', -1, 0)"));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    program.app->receive({QStringLiteral("reload")});
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("导入"));
    // Another offer reaches the same window and keeps its list.
    program.app->receive({QStringLiteral("offer"), QStringLiteral("http://127.0.0.1:9/b.xml")});
    EXPECT_EQ(program.app->sources(), sources);
    EXPECT_EQ(address->text(), QStringLiteral("http://127.0.0.1:9/b.xml"));
}

TEST_F(ApplicationTest, TheSourcesListTellsEachSourcesLastFetchFromThePasses)
{
    ASSERT_NO_FATAL_FAILURE(passWithNewItems());
    ASSERT_NO_FATAL_FAILURE(click("Command2"));
    QWidget *sources = program.app->sources();
    ASSERT_NE(sources, nullptr);
    auto *list = sources->findChild<QTreeWidget *>(QStringLiteral("ListRss"));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // Only the end of the tooltip is compared, which leaves open whatever stands before the
    // counts.
    EXPECT_TRUE(list->topLevelItem(0)->toolTip(0).endsWith(QStringLiteral("读取 3 条，新增 3 条")))
        << list->topLevelItem(0)->toolTip(0).toStdString();

    // The next pass cannot reach the source: its row says so at once.
    program.server.setResponse(QStringLiteral("/feed.xml"), [] {
        LoopbackHttpServer::Response gone;
        gone.status = 500;
        return gone;
    }());
    // No popup was opened in this test, yet the first pass left items pending; the cycle is told
    // directly that the popup is closed before the next pass.
    program.app->state().cycle().popupClosed();
    QSignalSpy passes(&cycle(), &UpdateCycle::passFinished);
    cycle().onTimer3();
    ASSERT_TRUE(waitUntil([&] { return passes.size() == 1; }, 20s));
    EXPECT_TRUE(list->topLevelItem(0)->toolTip(0).endsWith(QStringLiteral("失败：服务器错误 500")))
        << list->topLevelItem(0)->toolTip(0).toStdString();
}

TEST_F(ApplicationTest, ABannerFailureWritesTheProgramsPage)
{
    // Makes sure that the page found below comes from the failure and was not written at the
    // start.
    ASSERT_TRUE(program.browser.documents.isEmpty());
    program.browser.fail(QUrl(program.platformBanner()));
    ASSERT_TRUE(waitUntil([&] { return program.browser.documents.size() == 1; }));
    EXPECT_TRUE(program.browser.documents.first().contains(QStringLiteral(">淘宝特卖</a>")));
    EXPECT_TRUE(program.browser.documents.first().contains(QStringLiteral(">限时抢购</a></font>")));
}

TEST_F(ApplicationTest, ExitClosesTheOtherWindowsInOrderThenTheMainWindow)
{
    // The pass comes first because the popup opens on hover only while new items wait. All four
    // windows have to be open before the recorder can watch them.
    ASSERT_NO_FATAL_FAILURE(passWithNewItems());
    program.tray.raise(Tray::kMouseMove);
    ASSERT_NO_FATAL_FAILURE(click("Command3"));
    ASSERT_NO_FATAL_FAILURE(click("Label4"));
    ASSERT_NO_FATAL_FAILURE(click("Command2"));
    CloseRecorder closes;
    closes.watch(program.app->popup(), QStringLiteral("popup"));
    closes.watch(program.app->history(), QStringLiteral("history"));
    closes.watch(program.app->about(), QStringLiteral("about"));
    closes.watch(program.app->sources(), QStringLiteral("sources"));
    closes.watch(&program.main(), QStringLiteral("main"));
    QSignalSpy ended(program.app.get(), &Application::ended);

    program.trayMenuAction("mnuTrayClose")->trigger();
    // The order is complete as soon as trigger() returns, while the ended signal is awaited
    // through the event loop.
    EXPECT_EQ(closes.order, (QStringList{QStringLiteral("popup"), QStringLiteral("history"), QStringLiteral("about"),
                                         QStringLiteral("sources"), QStringLiteral("main")}));
    ASSERT_TRUE(waitUntil([&] { return ended.size() == 1; }));
    EXPECT_FALSE(program.main().isVisible());
    EXPECT_TRUE(program.tray.removed);
    EXPECT_EQ(program.app->popup(), nullptr);
    EXPECT_EQ(program.app->sources(), nullptr);
}

// What an installer sends before it replaces or removes the program's files.
TEST_F(ApplicationTest, AQuitMessageEndsTheReaderAsExitDoes)
{
    ASSERT_NO_FATAL_FAILURE(click("Label4"));
    ASSERT_NO_FATAL_FAILURE(click("Command2"));
    CloseRecorder closes;
    closes.watch(program.app->about(), QStringLiteral("about"));
    closes.watch(program.app->sources(), QStringLiteral("sources"));
    closes.watch(&program.main(), QStringLiteral("main"));
    QSignalSpy ended(program.app.get(), &Application::ended);

    program.app->receive({QStringLiteral("quit")});
    // The same order as with the exit command, with the windows that are not open left out.
    EXPECT_EQ(closes.order, (QStringList{QStringLiteral("about"), QStringLiteral("sources"), QStringLiteral("main")}));
    ASSERT_TRUE(waitUntil([&] { return ended.size() == 1; }));
    EXPECT_TRUE(program.main().ExitRequested());
    EXPECT_TRUE(program.tray.removed);
    EXPECT_EQ(program.app->sources(), nullptr);
}

// Where the platform could not make the main window's native window (Qt's
// Windows platform without a display), closing it brings no close event.
TEST_F(ApplicationTest, AQuitMessageEndsTheReaderWhoseWindowThePlatformNeverMade)
{
    // The native window has to exist before it can be taken away. destroy() then frees the
    // platform's window while the QWindow and the widget live on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program.main()));
    program.main().windowHandle()->destroy();
    QSignalSpy ended(program.app.get(), &Application::ended);
    program.app->receive({QStringLiteral("quit")});
    // With no close event to rely on, the end has to be reached another way, and the window still
    // has to be hidden.
    ASSERT_TRUE(waitUntil([&] { return ended.size() == 1; }));
    EXPECT_FALSE(program.main().isVisible());
    EXPECT_TRUE(program.tray.removed);
    // The platform's close event, should it come after all, ends nothing twice.
    QCloseEvent late;
    // sendEvent() delivers the event at once and processEvents() runs what it may have queued; the
    // spy has counted since before the quit, so 1 means no second end.
    QCoreApplication::sendEvent(&program.main(), &late);
    QCoreApplication::processEvents();
    EXPECT_EQ(ended.size(), 1);
}

// With close to tray on, only the exit command ends the program.
TEST_F(ApplicationTest, ClosingTheMainWindowHidesItToTheTrayWhileExitEnds)
{
    // The program is already running, so this works only because the value is read from the
    // database after the start.
    program.database.exec(QStringLiteral("update csb set cs = 1 where csm = 'gb'"));
    QSignalSpy ended(program.app.get(), &Application::ended);
    program.main().close();
    // Gives an ended signal that might be queued the chance to arrive before its absence is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(program.main().isVisible());
    EXPECT_TRUE(ended.isEmpty());
    // Exit() has to work from the tray too, with the main window already hidden and the setting
    // still on.
    program.app->Exit();
    EXPECT_TRUE(waitUntil([&] { return ended.size() == 1; }));
}

} // namespace
} // namespace hyt::test
