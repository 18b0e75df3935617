#include "support/PrivateDesktop.h"
#include "support/TestApplication.h"
#include "support/Wait.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace hyt::test {
namespace {

// Keys as a keyboard sends them: through the X server to the window the
// window manager gave the focus.
void press(const QStringList &keys)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + keys),
              0);
}

// Asks the window manager to give the window the focus, as a click on its frame does.
bool activate(QWidget *window)
{
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window->winId())});
    return waitUntil([&] { return window->isActiveWindow(); }, 10s);
}

bool focusIs(const char *name)
{
    return waitUntil([&] { return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QLatin1String(name); },
                     10s);
}

class KeyboardDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program.make();
        program.database.exec(QStringLiteral("update csb set cs = 0 where csm = 'yc'"));
        program.app->start();
        ASSERT_TRUE(waitUntil([&] { return PrivateDesktop::isViewable(program.main().winId()); }, 10s));
        ASSERT_TRUE(activate(&program.main()));
    }

    TestApplication program;
};

TEST_F(KeyboardDesktopTest, TabFromTheButtonsReachesEveryLinkAndEnterOnTheLastOpensTheAboutBox)
{
    program.main().findChild<QWidget *>(QStringLiteral("Command2"))->setFocus();
    ASSERT_TRUE(focusIs("Command2"));
    for (const char *stop : {"Label3(0)", "Label3(1)", "Label3(2)", "Label3(4)", "Label3(5)", "Label3(3)", "Label4"}) {
        press({QStringLiteral("Tab")});
        EXPECT_TRUE(focusIs(stop)) << stop;
    }
    press({QStringLiteral("Return")});
    EXPECT_TRUE(waitUntil([&] { return program.app->about() && PrivateDesktop::isViewable(program.app->about()->winId()); }, 10s));
}

TEST_F(KeyboardDesktopTest, AltROpensTheSourcesWindowWhereSpaceShowsTheSelectedSource)
{
    press({QStringLiteral("alt+r")});
    ASSERT_TRUE(waitUntil([&] { return program.app->sources() && PrivateDesktop::isViewable(program.app->sources()->winId()); }, 10s));
    QWidget *sources = program.app->sources();
    ASSERT_TRUE(activate(sources));
    auto *list = sources->findChild<QTreeWidget *>(QStringLiteral("ListRss"));
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(focusIs("ListRss"));
    // The list marks its one row on taking the focus; Space chooses and shows it.
    press({QStringLiteral("space")});
    auto *caption = program.main().findChild<QLabel *>(QStringLiteral("Label1"));
    EXPECT_TRUE(waitUntil([&] { return caption->text() == TestApplication::sourceName(); }, 10s));
    EXPECT_TRUE(waitUntil([&] { return program.main().lvItem()->topLevelItemCount() == 3; }, 10s));
    // Space showed the source and left its tick as it was.
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);

    // Alt+R is the main window's RSS源 too: in the sources window it presses 删除当前RSS源.
    ASSERT_TRUE(activate(sources));
    program.boxes.answer = false;
    press({QStringLiteral("alt+r")});
    EXPECT_TRUE(waitUntil([&] { return !program.boxes.asked.isEmpty(); }, 10s))
        << "the focus is on " << QApplication::focusWidget()->objectName().toStdString();
    EXPECT_EQ(program.boxes.asked, QStringList{QStringLiteral("确定要删除当前记录吗")});
}

// The popup as a reader meets it: its list of new items first, then the link
// strip as the eye reads it (the upper row left to right, then the lower), then its button.
TEST_F(KeyboardDesktopTest, TabInThePopupStartsAtTheListAndReadsTheStripLikeThePage)
{
    program.main().cycle().onTimer3();
    ASSERT_TRUE(waitUntil([&] { return program.main().cycle().PopupPending() != 0; }, 20s));
    program.tray.raise(Tray::kMouseMove);
    QWidget *popup = program.app->popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(waitUntil([&] { return PrivateDesktop::isViewable(popup->winId()); }, 10s));
    ASSERT_TRUE(activate(popup));
    ASSERT_TRUE(focusIs("ListView1")) << "the popup's first stop";
    const char *const stops[] = {"Label1(0)", "Label1(1)", "Label1(2)", "Label1(3)", "Label2(7)", "Label2(6)", "Label2(0)",
                                 "Label2(1)", "Label2(2)", "Label2(3)", "Label2(4)", "Label2(5)", "Command1"};
    for (const char *stop : stops) {
        press({QStringLiteral("Tab")});
        EXPECT_TRUE(focusIs(stop)) << stop << ": the focus is on "
                                   << QApplication::focusWidget()->objectName().toStdString();
    }
}

} // namespace
} // namespace hyt::test
