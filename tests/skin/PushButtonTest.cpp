/*
 * Checks the skinned push button: its four faces, its fades, its clip and its answers to mouse,
 * keys, focus, resizing and new text. The faces are images kept as properties "HDC0" to "HDC3" for
 * normal, hot, pressed and disabled, and the current state, fade level and timer are properties
 * too. A test prepares the buttons, calls skinAndShow, sends events, and compares what the button
 * paints with the face it should have reached. The last two tests call RenderButtonFaces directly,
 * without a widget.
 */
#include "skin/ButtonFaces.h"
#include "skin/Skin.h"
#include "skin/SkinBitmaps.h"
#include "skin/SkinEngine.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace hyt {
namespace {

// A property that does not exist also reads as 0, so the check after detaching asks for isValid
// instead.
int value(const QWidget *widget, const char *name)
{
    return widget->property(name).toInt();
}

// Builds the property name from the state, so state 2 reads "HDC2". A missing property gives a
// null image.
QImage face(const QWidget *widget, int state)
{
    return widget->property(("HDC" + QByteArray::number(state)).constData()).value<QImage>();
}

// What the button shows, at device pixels as its faces are.
QImage shown(QWidget *button)
{
    // Grabbing paints the button on the spot, so the image shows its state at the moment of the
    // call. Format_RGB32 leaves no transparency to compare.
    QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return image;
}

// Equal inside the button's clip: the four corner pixels are not the button's.
bool sameImage(const QImage &a, const QImage &b)
{
    // Leaving here keeps the loops below from reading outside the smaller image.
    if (a.size() != b.size())
        return false;
    const int right = a.width() - 1;
    const int bottom = a.height() - 1;
    for (int y = 0; y <= bottom; ++y) {
        for (int x = 0; x <= right; ++x) {
            const bool corner = (x == 0 || x == right) && (y == 0 || y == bottom);
            // Only the 24 colour bits count; the top byte is masked off.
            if (!corner && (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return false;
        }
    }
    return true;
}

// The darkest pixel of the caption box, where the text is inked fullest.
QRgb darkestCaptionPixel(const QImage &image)
{
    QRgb darkest = 0xFFFFFFFF;
    // The margin of 4 pixels keeps the outline and the rounded corners out of the search. An image
    // of 8 pixels or less either way has nothing left to search and gives white.
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            if (qGray(image.pixel(x, y)) < qGray(darkest))
                darkest = image.pixel(x, y);
    return darkest;
}

// The sum of the three channel differences, from 0 for equal colours to 765 between black and
// white. A limit of 30 allows about 10 in each channel.
int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The button's fade, stepped by hand: one timer message as its timer sends it.
void fadeSteps(QWidget *button, int steps)
{
    for (int i = 0; i < steps; ++i) {
        // The id is read again for each step, because the last step of a fade sets it back to 0.
        // Sending the event directly delivers it before the next line runs, so the number of steps
        // is exact.
        QTimerEvent tick(value(button, "TIMERID"));
        QApplication::sendEvent(button, &tick);
    }
}

// Each test gets a new form with two buttons, still unskinned and hidden, so that it can change
// them before calling skinAndShow.
class PushButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        form->resize(200, 100);
        // Takes the focus when the window opens, so the buttons start without it.
        auto *text = new QLineEdit(form.get());
        text->setGeometry(10, 60, 100, 22);
        button = new QPushButton(QStringLiteral("查询"), form.get());
        button->setGeometry(10, 10, 75, 25);
        other = new QPushButton(QStringLiteral("关闭"), form.get());
        other->setGeometry(100, 10, 75, 25);
    }
    void skinAndShow()
    {
        // Skinning comes before showing, so a default or disabled button set up by the test is
        // already in that condition when the skin attaches.
        SkinWindow(form.get());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Qt drops moves to where the pointer already is: come in from elsewhere.
    void hover()
    {
        // This point lies on no child of the form, so the next move really enters the button.
        QTest::mouseMove(form.get(), QPoint(190, 90));
        QTest::mouseMove(button, QPoint(37, 12));
    }

    // Owns the buttons and the text field, so the plain pointers below are valid just as long as
    // the form.
    std::unique_ptr<QWidget> form;
    QPushButton *button = nullptr;
    QPushButton *other = nullptr;
};

TEST_F(PushButtonTest, AttachGivesFourFacesTheValuesAndTheRoundedClip)
{
    // Must be set before the skin attaches: "OLDSTYLE" is expected to be 1 for this button and 0
    // for the other.
    button->setDefault(true);
    skinAndShow();
    for (int state = 0; state < 4; ++state) {
        // Faces are held at device pixels: 75 by 25 at ratio 1, 150 by 50 at ratio 2.
        EXPECT_EQ(face(button, state).size(), QSize(75, 25) * button->devicePixelRatioF()) << state;
        EXPECT_EQ(face(button, state).devicePixelRatio(), button->devicePixelRatioF()) << state;
    }
    EXPECT_EQ(value(button, "OLDSTYLE"), 1);
    EXPECT_EQ(value(other, "OLDSTYLE"), 0);
    EXPECT_EQ(value(button, "OLDSTATE"), 0);
    EXPECT_EQ(value(button, "ALPHALEVEL"), 0);
    EXPECT_EQ(value(button, "MOUSEFLAG"), 0);
    EXPECT_EQ(value(button, "TIMERID"), 0);
    // The pixel beside the corner is kept, so the clip removes a single pixel there.
    EXPECT_TRUE(button->mask().contains(QPoint(1, 0)));
    for (const QPoint corner : {QPoint(0, 0), QPoint(74, 0), QPoint(0, 24), QPoint(74, 24)})
        EXPECT_FALSE(button->mask().contains(corner));
    EXPECT_TRUE(sameImage(shown(button), face(button, 0)));

    DetachSkin(form.get());
    // Detaching has to remove the properties themselves, not merely set them to 0, and the clip
    // goes with them.
    for (const char *name : {"OLDSTYLE", "OLDSTATE", "ALPHALEVEL", "MOUSEFLAG", "TIMERID", "HDC0", "HDC3"})
        EXPECT_FALSE(button->property(name).isValid()) << name;
    EXPECT_TRUE(button->mask().isEmpty());
}

TEST_F(PushButtonTest, DisabledButtonShowsGreyCaptionAndBlackOnceEnabled)
{
    button->setEnabled(false);
    skinAndShow();
    EXPECT_EQ(value(button, "OLDSTATE"), 3);
    QImage image = shown(button);
    // Column 37 is the middle of a button 75 wide, away from the lighter corners. The disabled
    // face has this outline colour in the button bitmap as well.
    EXPECT_EQ(image.pixel(37, 0) & 0xFFFFFF, 0x87C3E8u) << "the disabled outline";
    // Smoothed text need not reach its full colour in any pixel, hence a distance rather than
    // equality.
    EXPECT_LT(distance(darkestCaptionPixel(image), qRgb(0x79, 0x8A, 0x96)), 30);

    // Enabling and disabling change the face at once: no timer step is sent before the
    // comparisons.
    button->setEnabled(true);
    EXPECT_EQ(value(button, "OLDSTATE"), 0);
    image = shown(button);
    EXPECT_TRUE(sameImage(image, face(button, 0))) << "the new face, whole";
    EXPECT_EQ(image.pixel(37, 0) & 0xFFFFFF, 0x1B8FD5u);
    EXPECT_LT(qGray(darkestCaptionPixel(image)), 40);

    button->setEnabled(false);
    EXPECT_EQ(value(button, "OLDSTATE"), 3);
    EXPECT_TRUE(sameImage(shown(button), face(button, 3)));
}

TEST_F(PushButtonTest, FadeReachesItsFaceExactlyAtItsLastStep)
{
    skinAndShow();
    hover();
    EXPECT_EQ(value(button, "MOUSEFLAG"), 1);
    EXPECT_EQ(value(button, "OLDSTATE"), 1);
    ASSERT_NE(value(button, "TIMERID"), 0);
    // The hover has only started the fade, so the button goes on showing its normal face until the
    // timer's first message.
    EXPECT_EQ(value(button, "ALPHALEVEL"), 0);
    EXPECT_TRUE(sameImage(shown(button), face(button, 0)));

    // From 0 in steps of 3: blends at 0, 3, … 255, the 86th at 255.
    fadeSteps(button, 85);
    // 85 steps of 3 make 255, but that level has not been blended yet, so the timer must still be
    // running.
    EXPECT_EQ(value(button, "ALPHALEVEL"), 255);
    EXPECT_NE(value(button, "TIMERID"), 0);
    button->repaint();
    EXPECT_NE(value(button, "TIMERID"), 0) << "a paint does not cut the fade";
    // This step blends at 255, which is the hot face itself, and then clears both the timer and
    // the level.
    fadeSteps(button, 1);
    EXPECT_EQ(value(button, "TIMERID"), 0);
    EXPECT_EQ(value(button, "ALPHALEVEL"), 0);
    EXPECT_TRUE(sameImage(shown(button), face(button, 1)));

    // Released, the normal face fades in from 60: 66 steps.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(37, 12));
    EXPECT_TRUE(sameImage(shown(button), face(button, 2))) << "pressed shows at once";
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(37, 12));
    // The state goes to normal, not hot, although the mouse is still over the button.
    EXPECT_EQ(value(button, "OLDSTATE"), 0);
    EXPECT_EQ(value(button, "ALPHALEVEL"), 60);
    EXPECT_EQ(value(button, "MOUSEFLAG"), 0);
    // From 60 to 255 is 195, or 65 steps of 3; one more step blends at 255 and ends the fade.
    fadeSteps(button, 65);
    EXPECT_NE(value(button, "TIMERID"), 0);
    fadeSteps(button, 1);
    EXPECT_EQ(value(button, "TIMERID"), 0);
    EXPECT_TRUE(sameImage(shown(button), face(button, 0)));
}

TEST_F(PushButtonTest, TheRealTimerRunsTheFadeToItsEnd)
{
    skinAndShow();
    hover();
    ASSERT_NE(value(button, "TIMERID"), 0);
    // No messages are sent by hand here. The wait runs the event loop until the timer clears
    // itself, and 86 steps within 10 seconds leave about 116 milliseconds for each.
    EXPECT_TRUE(QTest::qWaitFor([this] { return value(button, "TIMERID") == 0; }, 10000));
    EXPECT_TRUE(sameImage(shown(button), face(button, 1)));
}

TEST_F(PushButtonTest, QuickLeaveBlendsHotOnceAndTheSameTimerFadesToNormal)
{
    skinAndShow();
    hover();
    const int timer = value(button, "TIMERID");
    ASSERT_NE(timer, 0);
    // These blend at 0, 3, 6, 9 and 12, so the fade is cut short far from the hot face.
    fadeSteps(button, 5);
    // The leave blends onto what is showing now, not onto the normal face, so this picture is the
    // base of the expected result.
    const QImage before = shown(button);

    QTest::mouseMove(form.get(), QPoint(150, 80));
    EXPECT_EQ(value(button, "MOUSEFLAG"), 0);
    EXPECT_EQ(value(button, "OLDSTATE"), 0);
    EXPECT_EQ(value(button, "ALPHALEVEL"), 0);
    EXPECT_EQ(value(button, "TIMERID"), timer) << "no second timer";

    // The hot face mixed in once at 140 out of 255, at every pixel inside the
    // button: the faces differ enough there for any other blend to show.
    const QImage hotFace = face(button, 1);
    const QImage now = shown(button);
    // The weights 140 and 115 add up to 255, and 127 rounds to the nearest value. For 100 over 200
    // this gives (14000 + 23000 + 127) / 255 = 145.
    const auto expected = [](int over, int under) { return (over * 140 + under * 115 + 127) / 255; };
    // The largest difference found in red, green and blue, used below to prove that the comparison
    // means something.
    int widest[3] = {};
    int wrong = 0;
    for (int y = 3; y < before.height() - 3; ++y) {
        for (int x = 3; x < before.width() - 3; ++x) {
            const QRgb was = before.pixel(x, y), hot = hotFace.pixel(x, y), mixed = now.pixel(x, y);
            widest[0] = std::max(widest[0], std::abs(qRed(hot) - qRed(was)));
            widest[1] = std::max(widest[1], std::abs(qGreen(hot) - qGreen(was)));
            widest[2] = std::max(widest[2], std::abs(qBlue(hot) - qBlue(was)));
            if (qRed(mixed) != expected(qRed(hot), qRed(was)) || qGreen(mixed) != expected(qGreen(hot), qGreen(was))
                || qBlue(mixed) != expected(qBlue(hot), qBlue(was)))
                ++wrong;
        }
    }
    // A difference of 30 moves the blended value by about 16 levels. If the two images were nearly
    // equal, a wrong blend could pass unseen.
    ASSERT_GE(*std::max_element(std::begin(widest), std::end(widest)), 30) << "nowhere the blend would show";
    EXPECT_EQ(wrong, 0);
    // The level went back to 0 at the leave, so the same timer needs the full 86 steps to reach
    // the normal face.
    fadeSteps(button, 86);
    EXPECT_EQ(value(button, "TIMERID"), 0);
    EXPECT_TRUE(sameImage(shown(button), face(button, 0)));
}

TEST_F(PushButtonTest, DraggedOffTheHeldButtonShowsItsFaceWhole)
{
    skinAndShow();
    QSignalSpy clicks(button, &QPushButton::clicked);
    hover();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(37, 12));
    EXPECT_EQ(value(button, "OLDSTATE"), 2);
    // Pressing stops the hover's fade, which had only just begun.
    EXPECT_EQ(value(button, "TIMERID"), 0);
    EXPECT_EQ(value(button, "ALPHALEVEL"), 0);

    // Points to the right of, below, and above and left of a button of 75 by 25.
    for (const QPoint off : {QPoint(90, 12), QPoint(37, 40), QPoint(-5, -5)}) {
        QTest::mouseMove(button, off);
        EXPECT_EQ(value(button, "OLDSTATE"), 2);
        // Level 255 without a timer: the pressed face is shown whole and nothing is left to fade.
        EXPECT_EQ(value(button, "ALPHALEVEL"), 255);
        EXPECT_EQ(value(button, "TIMERID"), 0);
        EXPECT_TRUE(sameImage(shown(button), face(button, 2)));
    }
    // A release outside starts the same fade from 60 as one inside, but Qt counts no click for it.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(value(button, "OLDSTATE"), 0);
    EXPECT_EQ(value(button, "ALPHALEVEL"), 60);
    EXPECT_NE(value(button, "TIMERID"), 0);
    EXPECT_EQ(clicks.count(), 0) << "the button keeps its own behaviour";
}

TEST_F(PushButtonTest, SpaceHeldShowsPressedAndOnlyTheRealReleaseFades)
{
    skinAndShow();
    QSignalSpy clicks(button, &QPushButton::clicked);
    button->setFocus();
    QTest::keyPress(button, Qt::Key_Space);
    EXPECT_EQ(value(button, "OLDSTATE"), 2);
    // Taking the focus starts a fade of its own, and the key press has to stop it.
    EXPECT_EQ(value(button, "TIMERID"), 0);
    EXPECT_TRUE(sameImage(shown(button), face(button, 2)));

    for (int repeat = 0; repeat < 3; ++repeat) {
        // The last argument marks the event as auto-repeat. A held key arrives as pairs of release
        // and press, and such a release must not end the pressed look.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(button, &release);
        EXPECT_EQ(value(button, "OLDSTATE"), 2);
        EXPECT_EQ(value(button, "TIMERID"), 0);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(button, &press);
        EXPECT_EQ(value(button, "OLDSTATE"), 2);
        EXPECT_TRUE(sameImage(shown(button), face(button, 2)));
    }
    QTest::keyRelease(button, Qt::Key_Space);
    EXPECT_EQ(value(button, "OLDSTATE"), 0);
    // A release by key fades in from 0, where a release by mouse starts at 60.
    EXPECT_EQ(value(button, "ALPHALEVEL"), 0);
    EXPECT_NE(value(button, "TIMERID"), 0);
    // The three repeated pairs add no clicks of their own.
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(PushButtonTest, ResizedFacesAndClipFollow)
{
    skinAndShow();
    // A QImage copy keeps its pixels when the property later gets another image.
    const QImage oldNormal = face(button, 0);
    button->resize(120, 31);
    for (int state = 0; state < 4; ++state)
        EXPECT_EQ(face(button, state).size(), QSize(120, 31) * button->devicePixelRatioF()) << state;
    EXPECT_FALSE(button->mask().contains(QPoint(119, 30)));
    EXPECT_TRUE(button->mask().contains(QPoint(118, 30)));
    // This point is beyond the old width of 75, so a clip left from before the resize would fail
    // here.
    EXPECT_TRUE(button->mask().contains(QPoint(80, 12)));
    const QImage now = shown(button);
    EXPECT_EQ(now.size(), QSize(120, 31) * button->devicePixelRatioF());
    EXPECT_TRUE(sameImage(now, face(button, 0))) << "nothing of the old size is shown";
    EXPECT_NE(oldNormal.size(), face(button, 0).size());
}

TEST_F(PushButtonTest, FocusMarksEveryFaceAndFadesTheCurrentOneIn)
{
    skinAndShow();
    // Kept from before the focus arrives, both to find the mark's dots and to check that losing
    // the focus restores every pixel.
    QImage unfocused[4];
    for (int state = 0; state < 4; ++state)
        unfocused[state] = face(button, state);
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(value(button, "ALPHALEVEL"), 0);
    EXPECT_NE(value(button, "TIMERID"), 0);
    const int ratio = qRound(button->devicePixelRatioF());
    // Takes logical positions and reads the first device pixel of each, so the dots are found at
    // whole-number ratios above 1 too.
    const auto at = [ratio](const QImage &image, int x, int y) { return image.pixel(x * ratio, y * ratio) & 0xFFFFFF; };
    for (int state = 0; state < 4; ++state) {
        const QImage marked = face(button, state);
        // The mark's first dot at the caption box's corner is inverted, its neighbour not.
        EXPECT_EQ(at(marked, 2, 2), ~at(unfocused[state], 2, 2) & 0xFFFFFF) << state;
        EXPECT_EQ(at(marked, 3, 2), at(unfocused[state], 3, 2)) << state;
        // Every other pixel is inverted. The mask after the inversion drops the top byte, so white
        // 0xFFFFFF is expected to become 0.
        EXPECT_EQ(at(marked, 4, 2), ~at(unfocused[state], 4, 2) & 0xFFFFFF) << state;
    }
    other->setFocus();
    for (int state = 0; state < 4; ++state)
        EXPECT_EQ(face(button, state), unfocused[state]) << state;
}

TEST_F(PushButtonTest, CaptionSetAfterAttachIsShown)
{
    skinAndShow();
    const QImage before = shown(button);
    button->setText(QStringLiteral("删除当前RSS源"));
    const QImage after = shown(button);
    // Makes sure the picture changed at all; a button still showing its old caption and old face
    // would pass the next check.
    EXPECT_FALSE(sameImage(before, after));
    EXPECT_TRUE(sameImage(after, face(button, 0)));
}

QFont captionFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Zen Hei")});
    // A size in pixels does not depend on the screen's resolution, so the text measurements below
    // hold on different displays.
    font.setPixelSize(12);
    return font;
}

// An accelerator's "&" is not shown: the caption draws as without it, but for
// the underline under the marked letter.
TEST(ButtonFacesTest, AnAmpersandOnlyUnderlinesTheLetterAfterIt)
{
    const SkinBitmaps skins = BuildSkinBitmaps();
    const QFont font = captionFont();
    // The sources window's delete button, at its size.
    const ButtonLook plain{QSize(89, 25), 1, QStringLiteral("删除当前RSS源"), font, false};
    // The two looks differ in nothing but the ampersand, so any differing pixel comes from it.
    ButtonLook marked = plain;
    marked.caption = QStringLiteral("删除当前&RSS源");
    const auto without = RenderButtonFaces(plain, skins.buttonFaces);
    const auto with = RenderButtonFaces(marked, skins.buttonFaces);
    const QFontMetrics metrics(font);
    const int letter = metrics.horizontalAdvance(QStringLiteral("R"));
    for (int state = 0; state < 4; ++state) {
        SCOPED_TRACE(state);
        const QImage &a = without[size_t(state)];
        const QImage &b = with[size_t(state)];
        // Grows to the smallest rectangle around all differing pixels.
        QRect changed;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        // With no underline drawn, the height limit below would be met by an empty rectangle.
        ASSERT_FALSE(changed.isEmpty());
        // One line, under the text, as wide as about one letter.
        EXPECT_LE(changed.height(), 2);
        // The baseline of text centred in a height of 25, with one pixel allowed. With an ascent
        // of 11 and a descent of 3 it is 33 / 2 = 16, so the line may start at 15.
        EXPECT_GE(changed.top(), (25 + metrics.ascent() - metrics.descent()) / 2 - 1);
        EXPECT_GE(changed.width(), letter - 2);
        EXPECT_LE(changed.width(), letter + 2);
    }
}

TEST(ButtonFacesTest, AtScaleTwoSkinPixelsAreLogicalAndTheCaptionIsDrawnAtDevicePixels)
{
    const SkinBitmaps skins = BuildSkinBitmaps();
    const QFont font = captionFont();
    const ButtonLook one{QSize(75, 25), 1, QStringLiteral("查询"), font, false};
    ButtonLook two = one;
    // Only the ratio changes; the size stays 75 by 25 in logical pixels, and the face comes out at
    // 150 by 50.
    two.pixelRatio = 2;
    const auto small = RenderButtonFaces(one, skins.buttonFaces);
    const auto large = RenderButtonFaces(two, skins.buttonFaces);
    for (int state = 0; state < 4; ++state) {
        ASSERT_EQ(large[size_t(state)].size(), QSize(150, 50));
        EXPECT_EQ(large[size_t(state)].devicePixelRatio(), 2);
        // Corners and edges: each skin pixel two by two device pixels, the margins 6.
        for (const QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(5, 5), QPoint(149, 49), QPoint(75, 1)})
            EXPECT_EQ(large[size_t(state)].pixel(p), small[size_t(state)].pixel(p.x() / 2, p.y() / 2)) << state;
    }
    // The caption is not the small one blown up: its strokes are finer.
    const QImage blownUp = small[0].scaled(150, 50);
    int differing = 0;
    // A window of 70 by 30 device pixels around the middle, where the caption lies, clear of the
    // edges compared above.
    for (int y = 10; y < 40; ++y)
        for (int x = 40; x < 110; ++x)
            differing += large[0].pixel(x, y) != blownUp.pixel(x, y);
    EXPECT_GT(differing, 50);
    // A button without width gets null faces, so callers must be ready for an image with nothing
    // in it.
    EXPECT_TRUE(RenderButtonFaces({QSize(0, 25), 1, {}, font, false}, skins.buttonFaces)[0].isNull());
}

} // namespace
} // namespace hyt
