#include "platform/QtMessageBoxes.h"
#include "support/PrivateDesktop.h"
#include "support/QtPrinters.h"
#include "support/TestApplication.h"
#include "support/Wait.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace hyt::test {
namespace {

const QString kSkipTaskbar = QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR");
const QString kHidden = QStringLiteral("_NET_WM_STATE_HIDDEN");

bool maximised(QWidget *window)
{
    const QStringList state = PrivateDesktop::netWmState(window->winId());
    return state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"))
        && state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

// On the screen, and not minimised by the window manager.
bool seen(QWidget *window)
{
    return PrivateDesktop::isViewable(window->winId()) && !PrivateDesktop::netWmState(window->winId()).contains(kHidden);
}

// Nothing queued takes the window away again: once the window manager and the
// program have each handled what the other sent, twice over (an answer may ask
// something in turn), it is still there.
bool staysSeen(QWidget *window)
{
    PrivateDesktop::settle();
    PrivateDesktop::settle();
    return window->isVisible() && seen(window);
}

bool waitSeen(QWidget *window)
{
    return waitUntil([&] { return seen(window); }, 10s);
}

// Minimises through the window manager and waits until the program has hidden the window.
void minimise(QWidget *window)
{
    PrivateDesktop::iconify(window->winId());
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible() && !PrivateDesktop::isViewable(window->winId()); }, 10s))
        << "the minimised window was not hidden";
}

// Where Qt has the window's client area and where the X server has it agree.
// The window manager's word on a new window comes around its mapping: let it arrive first (settle).
bool whereTheDesktopHasIt(QWidget *window)
{
    const QPoint origin = PrivateDesktop::origin(window->winId());
    return window->geometry().topLeft() == origin && window->mapToGlobal(QPoint()) == origin;
}

void clickOpener(MainWindow &main, const char *name)
{
    QWidget *opener = main.findChild<QWidget *>(QLatin1String(name));
    ASSERT_NE(opener, nullptr);
    QTest::mouseClick(opener, Qt::LeftButton, {}, opener->rect().center());
}

class DesktopWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program.make();
    }

    void startHidden()
    {
        program.database.exec(QStringLiteral("update csb set cs = 1 where csm = 'yc'"));
        program.app->start();
        ASSERT_FALSE(program.main().isVisible());
    }

    void startShown()
    {
        program.database.exec(QStringLiteral("update csb set cs = 0 where csm = 'yc'"));
        program.app->start();
        ASSERT_TRUE(waitSeen(&program.main()));
    }

    TestApplication program;
};

TEST_F(DesktopWindowsTest, ALeftClickOnTheTrayBringsAMinimisedWindowBackAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(startShown());
    MainWindow &main = program.main();
    for (const bool fromNormalSize : {true, false}) {
        SCOPED_TRACE(fromNormalSize ? "minimised from normal size" : "minimised from maximised");
        if (fromNormalSize) {
            main.showNormal();
            ASSERT_TRUE(waitUntil([&] { return seen(&main) && !maximised(&main); }, 10s));
        } else {
            main.showMaximized();
            ASSERT_TRUE(waitUntil([&] { return seen(&main) && maximised(&main); }, 10s));
        }
        ASSERT_NO_FATAL_FAILURE(minimise(&main));

        program.tray.raise(Tray::kLeftButtonUp);
        ASSERT_TRUE(waitSeen(&main)) << "one click did not bring the window back";
        EXPECT_TRUE(staysSeen(&main)) << "the window went away again after the click";
        EXPECT_TRUE(maximised(&main));
    }
}

TEST_F(DesktopWindowsTest, OnlyTheMainWindowAndThePopupHaveATaskbarButton)
{
    ASSERT_NO_FATAL_FAILURE(startShown());
    MainWindow &main = program.main();
    struct Case {
        const char *button;
        bool taskbarButton;
    };
    const Case cases[] = {{"Command2", false}, {"Command3", false}, {"Label4", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        QWidget *opener = main.findChild<QWidget *>(QLatin1String(c.button));
        ASSERT_NE(opener, nullptr);
        QTest::mouseClick(opener, Qt::LeftButton, {}, opener->rect().center());
    }
    const struct {
        const char *name;
        QWidget *window;
        bool taskbarButton;
    } windows[] = {{"sources", program.app->sources(), false},
                   {"history", program.app->history(), false},
                   {"about", program.app->about(), false},
                   {"main", &main, true}};
    for (const auto &w : windows) {
        SCOPED_TRACE(w.name);
        ASSERT_NE(w.window, nullptr);
        ASSERT_TRUE(waitSeen(w.window));
        EXPECT_EQ(PrivateDesktop::netWmState(w.window->winId()).contains(kSkipTaskbar), !w.taskbarButton);
    }

    // The popup, over new items: a button of its own.
    program.main().cycle().onTimer3();
    ASSERT_TRUE(waitUntil([&] { return program.main().cycle().PopupPending() != 0; }, 20s));
    program.tray.raise(Tray::kMouseMove);
    ASSERT_NE(program.app->popup(), nullptr);
    ASSERT_TRUE(waitSeen(program.app->popup()));
    EXPECT_FALSE(PrivateDesktop::netWmState(program.app->popup()->winId()).contains(kSkipTaskbar));

    // Closed and opened again, a window still has no button.
    program.app->sources()->close();
    ASSERT_TRUE(waitUntil([&] { return program.app->sources() == nullptr; }, 10s));
    QTest::mouseClick(main.findChild<QWidget *>(QStringLiteral("Command2")), Qt::LeftButton);
    ASSERT_NE(program.app->sources(), nullptr);
    ASSERT_TRUE(waitSeen(program.app->sources()));
    EXPECT_TRUE(PrivateDesktop::netWmState(program.app->sources()->winId()).contains(kSkipTaskbar));
}

TEST_F(DesktopWindowsTest, AfterAHiddenStartTheTrayMenuShowsTheWindowMaximised)
{
    ASSERT_NO_FATAL_FAILURE(startHidden());
    program.trayMenuAction("DKZC")->trigger();
    ASSERT_TRUE(waitSeen(&program.main()));
    EXPECT_TRUE(waitUntil([&] { return maximised(&program.main()); }, 5s));
}

TEST_F(DesktopWindowsTest, AfterAHiddenStartASourceClickShowsTheWindowMaximised)
{
    ASSERT_NO_FATAL_FAILURE(startHidden());
    program.tray.raise(Tray::kRightButtonUp);   // nothing but the menu
    QMetaObject::invokeMethod(program.main().mnuTray(), &QMenu::close);
    QTest::mouseClick(program.main().findChild<QWidget *>(QStringLiteral("Command2")), Qt::LeftButton);
    ASSERT_NE(program.app->sources(), nullptr);
    ASSERT_TRUE(waitSeen(program.app->sources()));
    ASSERT_NO_FATAL_FAILURE(program.clickFirstSource());
    ASSERT_TRUE(waitSeen(&program.main()));
    EXPECT_TRUE(waitUntil([&] { return maximised(&program.main()); }, 5s));
}

TEST_F(DesktopWindowsTest, ASourceClickedWhileTheWindowIsMinimisedBringsItUp)
{
    ASSERT_NO_FATAL_FAILURE(startShown());
    MainWindow &main = program.main();
    QTest::mouseClick(main.findChild<QWidget *>(QStringLiteral("Command2")), Qt::LeftButton);
    ASSERT_NE(program.app->sources(), nullptr);
    ASSERT_TRUE(waitSeen(program.app->sources()));
    // As a reader would, only once the program has seen its window come up: an
    // activation it still owes the new window would bring the main window back.
    PrivateDesktop::settle();
    ASSERT_NO_FATAL_FAILURE(minimise(&main));

    ASSERT_NO_FATAL_FAILURE(program.clickFirstSource());
    ASSERT_TRUE(waitSeen(&main)) << "the main window stayed minimised";
    EXPECT_TRUE(staysSeen(&main));
    EXPECT_TRUE(maximised(&main));
    EXPECT_TRUE(waitUntil([&] { return main.lvItem()->topLevelItemCount() == 3; }, 20s));
}

// Menus, drop-down lists, tooltips and placed windows are put where Qt
// believes a window is; the window manager's frame must not shift that.
TEST_F(DesktopWindowsTest, EveryWindowIsWhereTheDesktopHasIt)
{
    ASSERT_NO_FATAL_FAILURE(startShown());
    MainWindow &main = program.main();
    for (const char *opener : {"Command2", "Command3", "Label4"})
        ASSERT_NO_FATAL_FAILURE(clickOpener(main, opener));
    program.main().cycle().onTimer3();
    ASSERT_TRUE(waitUntil([&] { return program.main().cycle().PopupPending() != 0; }, 20s));
    program.tray.raise(Tray::kMouseMove);

    const struct {
        const char *name;
        QWidget *window;
    } windows[] = {{"main", &main},
                   {"sources", program.app->sources()},
                   {"history", program.app->history()},
                   {"about", program.app->about()},
                   {"popup", program.app->popup()}};
    for (const auto &w : windows) {
        SCOPED_TRACE(w.name);
        ASSERT_NE(w.window, nullptr);
        ASSERT_TRUE(waitSeen(w.window));
        PrivateDesktop::settle();
        EXPECT_TRUE(waitUntil([&] { return whereTheDesktopHasIt(w.window); }, 5s))
            << "Qt has " << ::testing::PrintToString(w.window->geometry()) << ", the X server "
            << ::testing::PrintToString(PrivateDesktop::origin(w.window->winId()));
    }

    // The popup's frame sits in the screen's bottom-right corner, on the taskbar.
    QWidget *popup = program.app->popup();
    const QMargins frame(popup->geometry().left() - popup->frameGeometry().left(),
                         popup->geometry().top() - popup->frameGeometry().top(),
                         popup->frameGeometry().right() - popup->geometry().right(),
                         popup->frameGeometry().bottom() - popup->geometry().bottom());
    const QRect onScreen = QRect(PrivateDesktop::origin(popup->winId()), popup->size()).marginsAdded(frame);
    EXPECT_TRUE(waitUntil([&] {
        const QRect shown = QRect(PrivateDesktop::origin(popup->winId()), popup->size()).marginsAdded(frame);
        return shown.bottomRight() == popup->screen()->availableGeometry().bottomRight();
    }, 5s)) << "the popup's frame is at " << ::testing::PrintToString(onScreen) << " on "
        << ::testing::PrintToString(popup->screen()->availableGeometry());
}

TEST_F(DesktopWindowsTest, TheSourcesListMenuOpensAtThePointer)
{
    ASSERT_NO_FATAL_FAILURE(startShown());
    ASSERT_NO_FATAL_FAILURE(clickOpener(program.main(), "Command2"));
    QWidget *sources = program.app->sources();
    ASSERT_NE(sources, nullptr);
    ASSERT_TRUE(waitSeen(sources));
    auto *list = sources->findChild<QTreeWidget *>(QStringLiteral("ListRss"));
    ASSERT_NE(list, nullptr);

    // The click goes where the X server has the window: Qt must have it there too.
    PrivateDesktop::settle();
    ASSERT_TRUE(waitUntil([&] { return whereTheDesktopHasIt(sources); }, 5s));
    const QPoint at = PrivateDesktop::origin(sources->winId()) + list->viewport()->mapTo(sources, QPoint(60, 40));
    PrivateDesktop::rightClick(sources->winId(), at);
    QMenu *menu = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu && PrivateDesktop::isViewable(menu->winId());
    }, 10s)) << "no menu came up";
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().first()->objectName(), QStringLiteral("importOpml"));
    EXPECT_EQ(PrivateDesktop::origin(menu->winId()), at);
    menu->close();
}

// A modal box carries a _NET_WM_STATE of Qt's own from its first mapping.
TEST_F(DesktopWindowsTest, AMessageBoxIsWhereTheDesktopHasIt)
{
    ASSERT_NO_FATAL_FAILURE(startShown());
    bool agreed = false;
    int ticksSeen = 0;
    std::string detail = "no box came up";
    QDeadlineTimer deadline(15s);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!box || !PrivateDesktop::isViewable(box->winId()))
            return;
        // Viewable for a while, so that the window manager's word has come.
        if (++ticksSeen < 3)
            return;
        agreed = whereTheDesktopHasIt(box);
        detail = "Qt has " + ::testing::PrintToString(box->geometry()) + ", the X server "
            + ::testing::PrintToString(PrivateDesktop::origin(box->winId()));
        if (agreed || deadline.hasExpired() || ticksSeen > 30)
            box->done(0);
    });
    poll.start(100);
    QtMessageBoxes().inform(&program.main(), QStringLiteral("位置"));
    EXPECT_TRUE(agreed) << detail;
}

} // namespace
} // namespace hyt::test
