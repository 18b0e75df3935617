#include "app/ReaderMessage.h"
#include "support/PrivateDesktop.h"
#include "support/QtPrinters.h"
#include "support/TestApplication.h"
#include "support/Wait.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace hyt::test {
namespace {

// On the screen, and not minimised by the window manager.
bool onScreen(QWidget *window)
{
    return PrivateDesktop::isViewable(window->winId())
        && !PrivateDesktop::netWmState(window->winId()).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
}

bool above(QWidget *upper, QWidget *lower)
{
    return PrivateDesktop::stackingPlace(upper->winId()) > PrivateDesktop::stackingPlace(lower->winId());
}

// A window the main window owns, and the control of the main window that opens it.
struct Owned {
    const char *name;
    const char *opener;
    QWidget *(Application::*window)() const;
};

const Owned kOwned[] = {
    {"sources", "Command2", &Application::sources},
    {"history", "Command3", &Application::history},
    {"about", "Label4", &Application::about},
};

// The sources window, the history window and the about box as the window
// manager (icewm, or openbox with trayer: HYT_WINDOW_MANAGER) has them.
class OwnedWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program.make();
        program.database.exec(QStringLiteral("update csb set cs = 0 where csm = 'yc'"));
        program.app->start();
        ASSERT_TRUE(waitUntil([&] { return onScreen(&main()); })) << "the main window did not come up";
    }

    MainWindow &main() { return program.main(); }
    QWidget *windowOf(const Owned &owned) const { return (program.app.get()->*owned.window)(); }

    void press(const Owned &owned)
    {
        QWidget *opener = main().findChild<QWidget *>(QLatin1String(owned.opener));
        ASSERT_NE(opener, nullptr);
        QTest::mouseClick(opener, Qt::LeftButton, {}, opener->rect().center());
    }

    // Opens each by its control, in turn, and waits until the desktop shows it.
    void openAll()
    {
        for (const Owned &owned : kOwned) {
            SCOPED_TRACE(owned.name);
            ASSERT_NO_FATAL_FAILURE(press(owned));
            ASSERT_NE(windowOf(owned), nullptr);
            ASSERT_TRUE(waitUntil([&] { return onScreen(windowOf(owned)); })) << "it did not come up";
            // The reader sees it before anything else is done with it.
            settle();
        }
    }

    // What the reader sees once the window manager and the program have each
    // handled what the other sent, twice over (an answer may ask something in turn).
    static void settle()
    {
        PrivateDesktop::settle();
        PrivateDesktop::settle();
    }

    void expectAllAboveTheMainWindow()
    {
        for (const Owned &owned : kOwned) {
            SCOPED_TRACE(owned.name);
            QWidget *window = windowOf(owned);
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(waitUntil([&] { return onScreen(window) && above(window, &main()); }))
                << "on screen: " << onScreen(window) << ", frame at " << PrivateDesktop::stackingPlace(window->winId())
                << ", the main window's at " << PrivateDesktop::stackingPlace(main().winId());
        }
    }

    TestApplication program;
};

TEST_F(OwnedWindowsTest, EachIsTransientForTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(openAll());
    for (const Owned &owned : kOwned) {
        SCOPED_TRACE(owned.name);
        EXPECT_EQ(PrivateDesktop::transientFor(windowOf(owned)->winId()), main().winId());
    }
}

// Raised over another program's window, the main window takes its own along:
// all three stay on the screen above it.
TEST_F(OwnedWindowsTest, TheyStayAboveTheMainWindowWhenItIsRaised)
{
    ASSERT_NO_FATAL_FAILURE(openAll());
    QWidget stranger;
    stranger.setWindowTitle(QStringLiteral("另一个程序"));
    stranger.resize(300, 200);
    const struct {
        const char *way;
        std::function<void()> raise;
    } ways[] = {
        {"a source shown from the sources list", [&] { program.clickFirstSource(); }},
        {"the desktop's activation, as a taskbar click", [&] { PrivateDesktop::activate(main().winId()); }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        stranger.show();
        stranger.raise();
        stranger.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return onScreen(&stranger) && above(&stranger, &main()); }));
        ASSERT_NO_FATAL_FAILURE(w.raise());
        ASSERT_TRUE(waitUntil([&] { return above(&main(), &stranger); })) << "the main window was not raised";
        settle();
        ASSERT_NO_FATAL_FAILURE(expectAllAboveTheMainWindow());
    }
}

TEST_F(OwnedWindowsTest, PressingItsControlAgainBringsAMinimisedOneBackInFront)
{
    for (const Owned &owned : kOwned) {
        SCOPED_TRACE(owned.name);
        ASSERT_NO_FATAL_FAILURE(press(owned));
        QWidget *window = windowOf(owned);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitUntil([&] { return onScreen(window); }));
        settle();
        PrivateDesktop::iconify(window->winId());
        settle();
        if (PrivateDesktop::isViewable(window->winId()))
            GTEST_SKIP() << "this window manager minimises no window without a minimise box";
        // The window manager may take the main window along, which then goes to the tray.
        ASSERT_TRUE(waitUntil([&] { return !main().isVisible() || onScreen(&main()); }));
        if (!main().isVisible())
            program.tray.raise(Tray::kLeftButtonUp);
        ASSERT_TRUE(waitUntil([&] { return onScreen(&main()); }));

        ASSERT_NO_FATAL_FAILURE(press(owned));
        EXPECT_EQ(windowOf(owned), window) << "a second one was opened";
        EXPECT_TRUE(waitUntil([&] { return onScreen(window) && above(window, &main()); }))
            << "on screen: " << onScreen(window);
        window->close();
    }
}

TEST_F(OwnedWindowsTest, TheyGoAndComeBackWithTheMainWindow)
{
    const struct {
        const char *way;
        std::function<void()> away;
        std::function<void()> back;
    } ways[] = {
        {"minimised, back by a click on the tray icon", [&] { PrivateDesktop::iconify(main().winId()); },
         [&] { program.tray.raise(Tray::kLeftButtonUp); }},
        {"closed to the tray, back by the tray menu",
         [&] {
             program.database.exec(QStringLiteral("update csb set cs = 1 where csm = 'gb'"));
             main().close();
         },
         [&] { program.trayMenuAction("DKZC")->trigger(); }},
    };
    ASSERT_NO_FATAL_FAILURE(openAll());
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        w.away();
        ASSERT_TRUE(waitUntil([&] { return !main().isVisible() && !PrivateDesktop::isViewable(main().winId()); }));
        for (const Owned &owned : kOwned) {
            SCOPED_TRACE(owned.name);
            ASSERT_NE(windowOf(owned), nullptr) << "it was closed";
            EXPECT_TRUE(waitUntil([&] { return !PrivateDesktop::isViewable(windowOf(owned)->winId()); }))
                << "it stayed on the screen";
        }
        w.back();
        ASSERT_TRUE(waitUntil([&] { return onScreen(&main()); }));
        ASSERT_NO_FATAL_FAILURE(expectAllAboveTheMainWindow());
    }
}

// Minimised by the window manager, the main window hides in the tray; every
// road that shows it brings it back on the screen and maximised, its own along.
TEST_F(OwnedWindowsTest, EveryRoadBringsAMinimisedMainWindowBackWithItsOwn)
{
    const struct {
        const char *road;
        std::function<void()> back;
    } roads[] = {
        {"the tray menu's first line", [&] { program.trayMenuAction("DKZC")->trigger(); }},
        {"a second start", [&] { program.app->receive({ReaderMessage::kShowMainWindow}); }},
        {"the popup's button",
         [&] {
             QWidget *popup = program.app->popup();
             ASSERT_NE(popup, nullptr);
             auto *button = popup->findChild<QPushButton *>(QStringLiteral("Command1"));
             ASSERT_NE(button, nullptr);
             button->click();
         }},
        {"a left click on the tray icon", [&] { program.tray.raise(Tray::kLeftButtonUp); }},
    };
    ASSERT_NO_FATAL_FAILURE(openAll());
    main().cycle().onTimer3();
    ASSERT_TRUE(waitUntil([&] { return main().cycle().PopupPending() != 0; }, 20s));
    program.tray.raise(Tray::kMouseMove);
    ASSERT_NE(program.app->popup(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return onScreen(program.app->popup()); }));
    for (const auto &r : roads) {
        SCOPED_TRACE(r.road);
        settle();
        PrivateDesktop::iconify(main().winId());
        ASSERT_TRUE(waitUntil([&] { return !main().isVisible() && !PrivateDesktop::isViewable(main().winId()); }))
            << "the minimised window was not hidden";
        ASSERT_NO_FATAL_FAILURE(r.back());
        ASSERT_TRUE(waitUntil([&] { return onScreen(&main()); }))
            << "not on the screen: " << ::testing::PrintToString(PrivateDesktop::netWmState(main().winId()));
        settle();
        EXPECT_TRUE(main().isVisible() && onScreen(&main())) << "it went away again";
        EXPECT_TRUE(PrivateDesktop::netWmState(main().winId()).contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")));
        ASSERT_NO_FATAL_FAILURE(expectAllAboveTheMainWindow());
    }
}

} // namespace
} // namespace hyt::test
