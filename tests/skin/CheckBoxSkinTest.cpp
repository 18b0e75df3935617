/*
 * Drives skinned check boxes and radio buttons with mouse, key and focus events and compares shots
 * of them, pixel by pixel, with fixed colours or with the skin's own bitmaps. The look last drawn
 * is read back from the property OLDSTATE: 0 is normal, 1 hot and 2 pressed. Some tests call
 * CheckBoxHandler::paintBox themselves, to check its result or to leave a look behind that a later
 * event has to deal with.
 */
#include "SkinTestWindow.h"

#include "skin/CheckBoxHandler.h"
#include "skin/SkinBitmaps.h"
#include "skin/SkinColours.h"
#include "skin/SkinEngine.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>

#include <functional>

namespace hyt::test {
namespace {

constexpr QRgb CheckMarkRow0 = 0xFF54B71D; // the mark's top pixel, enabled
constexpr QRgb PaleMarkRow5 = 0xFF9DCD82;
constexpr QRgb SquareRow0 = 0xFF51B41B;
constexpr QRgb DotCentre = 0xFF47A812;

class CheckBoxSkinTest : public ::testing::Test {
protected:
    // The default height of 17 puts the box of 13 at y 2, and the fixed coordinates in most tests
    // count from there; a test with another height has to work out its own top.
    QCheckBox *box(const QString &text, int height = 17, int y = 10)
    {
        return window.add(new QCheckBox(text), QRect(10, y, 120, height));
    }
    SkinTestWindow window;
};

TEST_F(CheckBoxSkinTest, BoxOfThirteenCentredInItsHeightHalvesToEven)
{
    // 17 − 13 = 4 → y 2; 18 − 13 = 5 → 2.5 → 2; 20 − 13 = 7 → 3.5 → 4.
    QCheckBox *boxes[] = {box(QStringLiteral("更新"), 17, 10), box(QStringLiteral("更新"), 18, 40),
                          box(QStringLiteral("更新"), 20, 70)};
    // Cutting the halves off would give 2, 2, 3 and rounding them up 2, 3, 4, so heights 18 and 20
    // are both needed to pin halves to even.
    const int tops[] = {2, 2, 4};
    for (QCheckBox *b : boxes)
        b->setChecked(true);
    window.show();
    for (int i = 0; i < 3; ++i) {
        const QImage image = shot(boxes[i]);
        const int top = tops[i];
        EXPECT_PIXEL(image, 0, top, BorderColour);
        EXPECT_PIXEL(image, 12, top + 12, BorderColour);
        // One pixel above the corner and one past column 12 must not be border, which fixes the
        // box's top and its width.
        EXPECT_NE(hex(image.pixel(0, top - 1)), hex(BorderColour));
        EXPECT_NE(hex(image.pixel(13, top)), hex(BorderColour));
        EXPECT_PIXEL(image, 1, top + 1, SkinWhite);
        // The mark goes to (2, 2) of the box: its top pixel is the piece's (8, 0).
        EXPECT_PIXEL(image, 2 + 8, top + 2, CheckMarkRow0);
    }
}

TEST_F(CheckBoxSkinTest, CheckedDisabledBoxIsPaleWhateverTheMouseDoes)
{
    QCheckBox *b = box(QStringLiteral("禁用勾"));
    b->setChecked(true);
    b->setEnabled(false);
    window.show();
    QTest::mouseMove(b, QPoint(5, 8));
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 8));
    // Taken while the button is still down, when an enabled box would show its pressed look.
    const QImage image = shot(b);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_PIXEL(image, 0, 2, DisabledBorderColour);
    EXPECT_PIXEL(image, 1, 3, SkinWhite);
    EXPECT_PIXEL(image, 11, 13, SkinWhite);
    // Box top 2, mark offset 2 and row 5 of the mark make y 9.
    EXPECT_PIXEL(image, 2 + 1, 2 + 2 + 5, PaleMarkRow5);
    EXPECT_TRUE(b->isChecked());
}

TEST_F(CheckBoxSkinTest, DisabledOptionShowsItsPaleCircleAndDotWhateverTheMouseDoes)
{
    auto *option = window.add(new QRadioButton(QStringLiteral("禁用圈")), QRect(10, 10, 90, 17));
    option->setChecked(true);
    option->setEnabled(false);
    window.show();
    QTest::mouseMove(option, QPoint(6, 8));
    QTest::mousePress(option, Qt::LeftButton, {}, QPoint(6, 8));
    const QImage image = shot(option);
    QTest::mouseRelease(option, Qt::LeftButton, {}, QPoint(6, 8));
    // The fourth circle of the bitmap, whose ring meets the middle of its left side.
    const QImage &circles = SkinEngine::bitmaps().circles;
    // Each circle takes 13 rows, so row 3 × 13 + 6 = 45 is the middle of the fourth. If its ring
    // had the colour of the first circle's, the next check would pass for the wrong circle.
    ASSERT_NE(hex(circles.pixel(0, 3 * 13 + 6)), hex(circles.pixel(0, 6)));
    EXPECT_PIXEL(image, 0, 8, circles.pixel(0, 3 * 13 + 6));
    EXPECT_NE(hex(image.pixel(6, 8)), hex(DotCentre));
    EXPECT_TRUE(option->isChecked());
}

TEST_F(CheckBoxSkinTest, IndeterminateBoxShowsTheSquareAndNoMark)
{
    QCheckBox *b = box(QStringLiteral("部分"));
    b->setTristate(true);
    b->setCheckState(Qt::PartiallyChecked);
    window.show();
    const QImage image = shot(b);
    // The square of 7 goes to (3, 3) of the box.
    for (int x = 3; x < 10; ++x)
        EXPECT_PIXEL(image, x, 2 + 3, SquareRow0);
    // Both points lie inside the box but outside the square, which covers x 3 to 9 and y 5 to 11.
    EXPECT_PIXEL(image, 2 + 8, 2 + 2, SkinWhite); // where the mark's tip would be
    EXPECT_PIXEL(image, 2, 2 + 2 + 3, SkinWhite); // and its left arm
}

TEST_F(CheckBoxSkinTest, StateFollowsMouseAndSpaceAndDrawsItsLook)
{
    QCheckBox *b = box(QStringLiteral("更新"));
    window.show();
    const SkinBitmaps &skins = SkinEngine::bitmaps();
    // The fills are stretched over the inside 11 × 11: its top-left pixel reads the piece's own.
    const QRgb hotFill = skins.circles.pixel(1, 17);
    // Row 30 is 2 × 13 + 4 and row 17 is 13 + 4: the same spot in the third and the second circle.
    const QRgb pressedFill = skins.circles.pixel(1, 30);
    const QPoint inside(5, 8);
    const QPoint outside(200, 200);

    struct Step {
        const char *what;
        std::function<void()> act;
        int state;
        QRgb frame;
        QRgb fill;
    };
    // The steps share one box and each starts from the state the one before left, so their order
    // matters. The release gives 0 although the mouse is still inside; it takes the next move to
    // make the box hot again.
    const Step steps[] = {
        {"hover", [&] { QTest::mouseMove(b, inside); }, 1, BorderColour, hotFill},
        {"press", [&] { QTest::mousePress(b, Qt::LeftButton, {}, inside); }, 2, PressedBoxColour, pressedFill},
        {"drag out", [&] { QTest::mouseMove(b, QPoint(300, 8)); }, 2, PressedBoxColour, pressedFill},
        {"drag back in", [&] { QTest::mouseMove(b, inside); }, 2, PressedBoxColour, pressedFill},
        {"release", [&] { QTest::mouseRelease(b, Qt::LeftButton, {}, inside); }, 0, BorderColour, SkinWhite},
        {"hover again", [&] { QTest::mouseMove(b, inside + QPoint(1, 0)); }, 1, BorderColour, hotFill},
        {"leave", [&] { QTest::mouseMove(window.widget(), outside); }, 0, BorderColour, SkinWhite},
        {"space down", [&] { QTest::keyPress(b, Qt::Key_Space); }, 2, PressedBoxColour, pressedFill},
        {"repeated release", [&] {
             // The last argument marks the release as auto-repeat, as a held key sends it; the box
             // must stay pressed until the real release in the next step.
             QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QString(), true);
             QCoreApplication::sendEvent(b, &repeat);
         }, 2, PressedBoxColour, pressedFill},
        {"space up", [&] { QTest::keyRelease(b, Qt::Key_Space); }, 0, BorderColour, SkinWhite},
    };
    b->setFocus();
    for (const Step &step : steps) {
        step.act();
        const QImage image = shot(b);
        EXPECT_EQ(value(b, "OLDSTATE"), step.state) << step.what;
        EXPECT_PIXEL(image, 0, 2, step.frame) << step.what;
        EXPECT_PIXEL(image, 1, 3, step.fill) << step.what;
    }
}

TEST_F(CheckBoxSkinTest, MoveWithTheButtonHeldFromElsewhereShowsPressed)
{
    QCheckBox *b = box(QStringLiteral("更新"));
    window.show();
    // As the box hears a drag that began outside it when nothing holds the mouse.
    QMouseEvent drag(QEvent::MouseMove, QPointF(5, 8), b->mapToGlobal(QPointF(5, 8)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b, &drag);
    // A move that reports the left button as held counts as pressed, though the box heard no press
    // event; the later move with no button held turns it hot.
    EXPECT_EQ(value(b, "OLDSTATE"), 2);
    EXPECT_EQ(value(b, "MOUSEFLAG"), 1);
    QMouseEvent hover(QEvent::MouseMove, QPointF(6, 8), b->mapToGlobal(QPointF(6, 8)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(b, &hover);
    EXPECT_EQ(value(b, "OLDSTATE"), 1);
}

TEST_F(CheckBoxSkinTest, UnforcedCallForTheStateShownDrawsNothing)
{
    QCheckBox *b = box(QStringLiteral("更新"));
    window.show();
    PaintCounter counter(b);
    // The result is 1 for a redraw and 0 when the state asked for is already shown and the last
    // argument does not force it.
    EXPECT_EQ(CheckBoxHandler::paintBox(*b, 0, false), 0);
    settle();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(CheckBoxHandler::paintBox(*b, 0, true), 1);
    settle();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(CheckBoxHandler::paintBox(*b, 1, false), 1);
    EXPECT_EQ(CheckBoxHandler::paintBox(*b, 1, false), 0);
    EXPECT_EQ(value(b, "OLDSTATE"), 1);
}

TEST_F(CheckBoxSkinTest, ClickedOptionTakesTheDotAndEveryBoxBesideItIsRedrawnNormal)
{
    auto *option2 = window.add(new QRadioButton(QStringLiteral("标题关键词")), QRect(10, 10, 90, 17));
    auto *option1 = window.add(new QRadioButton(QStringLiteral("全文关键词")), QRect(110, 10, 90, 17));
    QCheckBox *check = box(QStringLiteral("更新"), 17, 40);
    option2->setChecked(true);
    window.show();
    // Looks left over from before: the release puts every box of the window back to normal.
    CheckBoxHandler::paintBox(*option2, 1, true);
    CheckBoxHandler::paintBox(*check, 2, true);
    // Lets the forced paints finish before the counters are attached, so that these count what the
    // click causes.
    settle();
    PaintCounter paints2(option2);
    PaintCounter paintsCheck(check);

    // Radio buttons with the same parent are exclusive in Qt, so checking option1 takes the check
    // from option2.
    QTest::mouseClick(option1, Qt::LeftButton, {}, QPoint(6, 8));
    const QImage image1 = shot(option1);
    const QImage image2 = shot(option2);
    EXPECT_TRUE(option1->isChecked());
    EXPECT_FALSE(option2->isChecked());
    for (QWidget *w : {static_cast<QWidget *>(option1), static_cast<QWidget *>(option2), static_cast<QWidget *>(check)})
        EXPECT_EQ(value(w, "OLDSTATE"), 0) << w->objectName().toStdString();
    EXPECT_GE(paints2.paints, 1);
    EXPECT_GE(paintsCheck.paints, 1);
    // The dot of 5 goes to (4, 4) of the circle at y 2: its centre pixel is (6, 8).
    EXPECT_PIXEL(image1, 6, 8, DotCentre);
    EXPECT_PIXEL(image2, 6, 8, SkinWhite);
    // The circle's ring meets the middle of its left side.
    EXPECT_PIXEL(image2, 0, 8, SkinEngine::bitmaps().circles.pixel(0, 6));
}

TEST_F(CheckBoxSkinTest, OptionButtonFocusChangesRedrawItNormal)
{
    auto *option = window.add(new QRadioButton(QStringLiteral("标题关键词")), QRect(10, 10, 90, 17));
    QCheckBox *check = box(QStringLiteral("更新"), 17, 40);
    window.show();
    // Qt sends focus events to widgets of the active window, so without this step setFocus would
    // bring none.
    window.widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.widget()));
    // Puts the focus elsewhere first, so that the option's setFocus below is a real change.
    check->setFocus();
    settle();
    CheckBoxHandler::paintBox(*option, 1, true);
    option->setFocus();
    settle();
    EXPECT_EQ(value(option, "OLDSTATE"), 0);
    CheckBoxHandler::paintBox(*option, 1, true);
    // The check box gets the same hot look for contrast: it gains the focus and must keep that
    // look.
    CheckBoxHandler::paintBox(*check, 1, true);
    check->setFocus();
    settle();
    EXPECT_EQ(value(option, "OLDSTATE"), 0) << "losing the focus as well";
    EXPECT_EQ(value(check, "OLDSTATE"), 1) << "check boxes only pass focus changes on";
}

} // namespace
} // namespace hyt::test
