/*
 * Checks the tray module in three layers: its pure decision and tip functions, the module driven
 * through a fake tray, and the QtTray wrapper around Qt's own tray icon. One table feeds both the
 * decision test and the window procedure test, so what is decided and what is returned cannot
 * drift apart. The window fixture attaches a real window and menu, then sends mouse messages
 * either straight into the window procedure, to read its return value, or through the fake tray,
 * to see that the module is listening. The QtTray tests emit Qt's activation signal by hand and
 * collect the messages that come out.
 */
#include "mainwindow/TrayModule.h"
#include "platform/QtTray.h"
#include "support/FakeTray.h"
#include "support/QtPrinters.h"

#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace hyt {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace that
// holds TrayModule. The enumerator's value is the index into the names, so their order and number
// must follow the Decision enum.
void PrintTo(TrayModule::Decision decision, std::ostream *os)
{
    constexpr const char *names[] = {"PassOn", "RestoreWindow", "ShowMenu", "ShowPopup"};
    *os << names[static_cast<int>(decision)];
}

namespace test {
namespace {

using Decision = TrayModule::Decision;

// The filled pixmap makes the icon non-null, and each call yields an icon with its own cache key,
// by which the tests recognise it later.
QIcon filledIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// One row: the message, the mouse message that came with it, whether a popup is waiting, and the
// decision these three must give.
struct DecideCase {
    int message;
    int mouseMessage;
    bool pending;
    Decision expected;
};

constexpr DecideCase kDecideCases[] = {
    {2025, 514, false, Decision::RestoreWindow},
    {2025, 514, true, Decision::RestoreWindow},
    {2025, 517, false, Decision::ShowMenu},
    {2025, 517, true, Decision::ShowMenu},
    {2025, 512, true, Decision::ShowPopup},
    {2025, 512, false, Decision::PassOn},
    // Presses, double-clicks and the middle button are never handled.
    {2025, 513, true, Decision::PassOn},
    {2025, 515, true, Decision::PassOn},
    {2025, 516, true, Decision::PassOn},
    {2025, 518, true, Decision::PassOn},
    {2025, 519, true, Decision::PassOn},
    {2025, 520, true, Decision::PassOn},
    {2025, 0, true, Decision::PassOn},
    // Only the icon's own callback message counts.
    {2024, 514, false, Decision::PassOn},
    {2026, 517, false, Decision::PassOn},
    {514, 514, false, Decision::PassOn},
    {512, 512, true, Decision::PassOn},
    {0, 512, true, Decision::PassOn},
};

TEST(TrayDecide, MapsCallbackMessagesToActions)
{
    for (const DecideCase &c : kDecideCases) {
        SCOPED_TRACE(testing::Message() << c.message << '/' << c.mouseMessage << " pending " << c.pending);
        EXPECT_EQ(TrayModule::decide(c.message, c.mouseMessage, c.pending), c.expected);
    }
}

// Only PassOn may answer -1; the other decisions answer 0 even though there is no window or menu
// to act on. For the row 2025/514 the decision is RestoreWindow, so 0 is expected with a null
// window.
TEST(TrayDecide, HandledMessagesReturnZeroEvenWithNothingAttached)
{
    for (const DecideCase &c : kDecideCases) {
        SCOPED_TRACE(testing::Message() << c.message << '/' << c.mouseMessage << " pending " << c.pending);
        FakeTray tray;
        TrayModule module(tray);
        const bool pending = c.pending;
        // The first hook reports the row's pending flag. The other two stay empty, so the
        // ShowPopup row also covers a popup with nothing to call.
        module.setPopupHooks([pending] { return pending; }, {}, {});
        module.TrayAdd(nullptr, nullptr);
        EXPECT_EQ(module.TrayWindowProc(c.message, c.mouseMessage), c.expected == Decision::PassOn ? -1 : 0);
    }
}

// Lengths here are counted in QString's UTF-16 units: three Chinese characters take 3 units and
// get 61 blanks, which makes 64.
TEST(TrayTip, PadsWithBlanksOrCutsToSixtyFourCharacters)
{
    const QString chinese = QStringLiteral("鸿阅台");
    const QString longChinese = QString(70, QChar(0x9E3F));
    // Outside the basic plane, so it takes two units. After 63 letters the total is 65 and only
    // its first half would fit: the whole character goes and a blank fills unit 64. After 62
    // letters it fits exactly.
    const QString smiley = QStringLiteral("\U0001F600");
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {QString(), QString(64, u' ')},
        {chinese, chinese + QString(61, u' ')},
        {QString(64, u'a'), QString(64, u'a')},
        {QString(64, u'a') + QStringLiteral("bcdefg"), QString(64, u'a')},
        {longChinese, longChinese.left(64)},
        // A cut may not split a character in two halves.
        {QString(63, u'a') + smiley, QString(63, u'a') + u' '},
        {QString(62, u'a') + smiley, QString(62, u'a') + smiley},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TrayModule::tipText(c.text), c.expected);
    }
}

// The module is built on the tray, so the tray must stay declared first: it is then constructed
// before the module and destroyed after it.
class TrayModuleTest : public testing::Test {
protected:
    FakeTray tray;
    TrayModule module{tray};
};

// The record keeps its 64 characters; the user reads the tip without the padding.
TEST_F(TrayModuleTest, SetTipKeepsTheFixedLengthRecordAndShowsTheTipWithoutItsBlanks)
{
    const QString longer(70, u'长');
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("鸿阅台"), QStringLiteral("鸿阅台")},
        {QStringLiteral(" 鸿 阅 台 "), QStringLiteral(" 鸿 阅 台")},
        {longer, longer.left(64)},
    };
    // The same module takes the tips one after another, so each must fully replace the last. Only
    // trailing blanks are dropped for display; the leading and inner ones of the second tip stay.
    for (const auto &c : cases) {
        module.TraySetTip(c.text);
        EXPECT_EQ(module.lastTip(), TrayModule::tipText(c.text)) << c.text.toStdString();
        EXPECT_EQ(module.lastTip().size(), 64);
        EXPECT_EQ(tray.tip, c.shown) << c.text.toStdString();
    }
}

TEST_F(TrayModuleTest, AddShowsTheWindowIconWithoutATip)
{
    const QIcon icon = filledIcon(Qt::red);
    QWidget window;
    window.setWindowIcon(icon);
    tray.tip = QStringLiteral("untouched");   // an empty tip sent along would show here
    module.TrayAdd(&window, nullptr);
    EXPECT_TRUE(tray.added);
    // Copies of a QIcon share its cache key, so equal keys mean the very icon was passed on. The
    // one-element list also proves it was sent just once.
    EXPECT_EQ(tray.icons, QList<qint64>{icon.cacheKey()});
    EXPECT_EQ(tray.tip, QStringLiteral("untouched"));
}

TEST_F(TrayModuleTest, IconPictureBecomesTheTrayIcon)
{
    const QIcon icon = filledIcon(Qt::blue);
    QLabel picture;
    // The icon travels in the widget's dynamic property "icon", wrapped as a QIcon in a QVariant.
    picture.setProperty("icon", QVariant::fromValue(icon));
    module.TraySetIcon(&picture);
    EXPECT_EQ(tray.icons, QList<qint64>{icon.cacheKey()});
}

TEST_F(TrayModuleTest, PicturesWithoutAnIconLeaveTheTrayIcon)
{
    // Four pictures that must not touch the tray: a label with only a pixmap, a property holding a
    // QPixmap instead of a QIcon, a null QIcon, and no widget at all.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::green);
    QLabel bitmap;
    bitmap.setPixmap(pixmap);
    QLabel pixmapProperty;
    pixmapProperty.setProperty("icon", QVariant::fromValue(pixmap));
    QLabel nullIcon;
    nullIcon.setProperty("icon", QVariant::fromValue(QIcon()));

    // The casts give the braced list a single element type, without which the loop could not
    // deduce one from label pointers and nullptr.
    for (const QWidget *picture : {static_cast<const QWidget *>(&bitmap), static_cast<const QWidget *>(&pixmapProperty),
                                   static_cast<const QWidget *>(&nullIcon), static_cast<const QWidget *>(nullptr)}) {
        module.TraySetIcon(picture);
    }
    EXPECT_TRUE(tray.icons.isEmpty());
}

TEST_F(TrayModuleTest, ForwardsHoverWatchAndRemoval)
{
    module.watchHover(true);
    EXPECT_TRUE(tray.watching);
    module.watchHover(false);
    EXPECT_FALSE(tray.watching);
    module.TrayRemove();
    EXPECT_TRUE(tray.removed);
}

// The real window and menu, driven through the tray's notifications.
class TrayWindowTest : public TrayModuleTest {
protected:
    void SetUp() override
    {
        menu.addAction(QStringLiteral("查询历史记录●RSS源添加查看"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("退出"));
        window.resize(300, 200);
        // The hooks stand in for the popup's owner: the first reads the flag, the second clears
        // it, the third counts a showing and notes whether the flag was still set at that moment.
        module.setPopupHooks([this] { return pending; }, [this] { pending = false; },
                             [this] {
                                 ++popupsShown;
                                 pendingWhenShown = pending;
                             });
        module.TrayAdd(&window, &menu);
    }
    // The right-click test leaves the menu popped up, so it is closed before the members are
    // destroyed.
    void TearDown() override { menu.close(); }

    // Members of this fixture are destroyed before those of its base, so the module outlives the
    // window and the menu it was given.
    QWidget window;
    QMenu menu;
    bool pending = false;
    int popupsShown = 0;
    bool pendingWhenShown = false;
};

TEST_F(TrayWindowTest, LeftClickBringsTheWindowBackMaximised)
{
    const struct {
        const char *name;
        // A pointer to the QWidget member function that puts the window in the starting state.
        void (QWidget::*prepare)();
    } starts[] = {
        {"hidden", &QWidget::hide},
        {"normal", &QWidget::showNormal},
        {"minimised", &QWidget::showMinimized},
    };
    for (const auto &start : starts) {
        SCOPED_TRACE(start.name);
        // The round before left the window maximised; this brings it back to a common state before
        // the next start is prepared.
        window.showNormal();
        (window.*start.prepare)();
        tray.raise(Tray::kLeftButtonUp);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.windowState().testFlag(Qt::WindowMaximized));
        EXPECT_FALSE(window.windowState().testFlag(Qt::WindowMinimized));
        EXPECT_FALSE(menu.isVisible());
    }
}

TEST_F(TrayWindowTest, RightClickPopsUpTheMenuWhereThePointerIs)
{
    window.hide();
    const QPoint at(100, 120);
    tray.raise(Tray::kRightButtonUp, at);
    EXPECT_TRUE(menu.isVisible());
    // The menu opens with its corner at the position that came with the message, here (100, 120).
    EXPECT_EQ(menu.pos(), at);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(TrayWindowTest, HoverShowsThePopupOncePerPendingFlag)
{
    pending = true;
    // Called directly because the return value matters here; the later moves go through the tray's
    // notification instead.
    EXPECT_EQ(module.TrayWindowProc(Tray::kCallbackMessage, Tray::kMouseMove), 0);
    EXPECT_EQ(popupsShown, 1);
    EXPECT_TRUE(pendingWhenShown);   // shown first, cleared after
    EXPECT_FALSE(pending);

    // The flag was cleared by the first showing, so this move must not show the popup again.
    // Setting it once more below allows exactly one further showing.
    tray.raise(Tray::kMouseMove);
    EXPECT_EQ(popupsShown, 1);
    EXPECT_FALSE(window.isVisible());

    pending = true;
    tray.raise(Tray::kMouseMove);
    EXPECT_EQ(popupsShown, 2);
}

TEST_F(TrayWindowTest, HoverWithNothingPendingDoesNothing)
{
    window.hide();
    // With nothing pending the move is passed on, hence -1 and not 0.
    EXPECT_EQ(module.TrayWindowProc(Tray::kCallbackMessage, Tray::kMouseMove), -1);
    tray.raise(Tray::kMouseMove);
    EXPECT_EQ(popupsShown, 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(menu.isVisible());
}

// The module must notice that the widgets it was given have been deleted. The clicks still count
// as handled, so both return 0, but nothing may be touched.
TEST(TrayModuleLifetime, WindowAndMenuGoneBeforeTheClick)
{
    FakeTray tray;
    TrayModule module(tray);
    auto *window = new QWidget;
    auto *menu = new QMenu;
    module.TrayAdd(window, menu);
    delete window;
    delete menu;
    EXPECT_EQ(module.TrayWindowProc(Tray::kCallbackMessage, Tray::kLeftButtonUp), 0);
    EXPECT_EQ(module.TrayWindowProc(Tray::kCallbackMessage, Tray::kRightButtonUp), 0);
}

// QtTray cannot put an icon up offscreen, but it must survive every call
// and turn Qt's activations into the icon's numbers.
class QtTrayTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The icon is looked up among the tray's children because the tests need it to emit
        // signals. A failed assertion here keeps the test body from running with a null pointer.
        icon = tray.findChild<QSystemTrayIcon *>();
        ASSERT_NE(icon, nullptr);
        QObject::connect(&tray, &Tray::mouse, [this](int mouseMessage, QPoint) { reported.append(mouseMessage); });
    }
    // Returns the messages caused by this one activation. The list is cleared first, and the
    // emission must have been handled in full by the time Q_EMIT returns.
    QList<int> activate(QSystemTrayIcon::ActivationReason reason)
    {
        reported.clear();
        Q_EMIT icon->activated(reason);
        return reported;
    }

    QtTray tray;
    QSystemTrayIcon *icon = nullptr;
    QList<int> reported;
};

TEST_F(QtTrayTest, EveryCallIsSafeWithoutANotificationArea)
{
    // The outcome depends on the desktop the test runs on, so the results are compared with Qt's
    // own answer instead of a fixed value.
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    EXPECT_EQ(tray.add(filledIcon(Qt::red)), available);
    EXPECT_EQ(tray.setTip(TrayModule::tipText(QStringLiteral("鸿阅台"))), available);
    EXPECT_EQ(tray.setIcon(filledIcon(Qt::blue)), available);
    tray.watchHover(true);
    tray.watchHover(false);
    EXPECT_EQ(tray.remove(), available);
}

TEST_F(QtTrayTest, ActivationsBecomeMouseMessages)
{
    EXPECT_EQ(activate(QSystemTrayIcon::Trigger), QList<int>{Tray::kLeftButtonUp});
    // A double-click counts as a left click too, while the middle button and an unknown reason
    // produce no message.
    EXPECT_EQ(activate(QSystemTrayIcon::DoubleClick), QList<int>{Tray::kLeftButtonUp});
    EXPECT_EQ(activate(QSystemTrayIcon::Context), QList<int>{Tray::kRightButtonUp});
    EXPECT_EQ(activate(QSystemTrayIcon::MiddleClick), QList<int>{});
    EXPECT_EQ(activate(QSystemTrayIcon::Unknown), QList<int>{});
    // No menu is set on Qt's icon; a context request leaves as a right-button message.
    EXPECT_EQ(icon->contextMenu(), nullptr);
}

TEST_F(QtTrayTest, FirstClickWhileWatchingStandsForHoverWhereThePlaceIsUnknown)
{
    if (icon->geometry().isValid())
        GTEST_SKIP() << "this desktop tells where its icon is";
    tray.watchHover(true);
    // The first activation after watching starts is spent on the hover; the second is an ordinary
    // click.
    EXPECT_EQ(activate(QSystemTrayIcon::Trigger), QList<int>{Tray::kMouseMove});
    EXPECT_EQ(activate(QSystemTrayIcon::Trigger), QList<int>{Tray::kLeftButtonUp});

    tray.watchHover(false);
    tray.watchHover(true);
    EXPECT_EQ(activate(QSystemTrayIcon::Trigger), QList<int>{Tray::kMouseMove});

    // Ending the watch before a click disarms it, so the click stays a click.
    tray.watchHover(true);
    tray.watchHover(false);
    EXPECT_EQ(activate(QSystemTrayIcon::Trigger), QList<int>{Tray::kLeftButtonUp});
}

} // namespace
} // namespace test
} // namespace hyt
