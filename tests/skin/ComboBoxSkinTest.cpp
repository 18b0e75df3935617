/*
 * Holds a skinned combo box against a button painted afresh from the skin's bitmaps, and a skinned
 * date box against an unskinned twin. The fixture shows one editable combo; the tests send it
 * mouse, move and resize events, then read the state in OLDSTATE (0 normal, 1 hot, 2 pressed) and
 * compare pixels through showsButton, which sets a shot of the combo beside expectedButton. The
 * button's size and place follow from v, the style's scroll bar width.
 */
#include "SkinTestWindow.h"

#include "skin/ComboBoxHandler.h"
#include "skin/SkinColours.h"
#include "skin/SkinDrawing.h"
#include "skin/SkinEngine.h"
#include "skin/SkinSurface.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>

namespace hyt::test {
namespace {

// The history window's source box: 113 × 20, editable.
class ComboBoxSkinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        combo = window.add(new QComboBox, QRect(20, 20, 113, 20));
        combo->setEditable(true);
        combo->addItems({QStringLiteral("新浪"), QStringLiteral("网易"), QStringLiteral("搜狐")});
        // Adding to an empty combo selects the first item, so the selection is cleared afterwards
        // to leave the field blank.
        combo->setCurrentIndex(-1);
        window.show();
        v = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }

    // The button zone as the skin draws it in a state, at the combo's size.
    QImage expectedButton(int state) const
    {
        const SkinBitmaps &skins = SkinEngine::bitmaps();
        // One pixel wider than a scroll bar and lying inside the frame, hence 2 less than the
        // combo's height: 18 for 20.
        QImage zone = CreateSurface(v + 1, combo->height() - 2);
        zone.fill(SkinWhite);
        // State 0 stays plain white. Hot takes the piece at x 0 of comboParts, a higher state the
        // one at x 4.
        if (state > 0)
            DrawSliced(zone, 0, 0, zone.width(), zone.height(), skins.comboParts, state == 1 ? 0 : 4, 0, 4, 18, 2, 1, 1,
                       1);
        // Drawn last so that the arrow lies on top of the button's face. At height 20 its top is
        // (20 − 6) / 2 = 7 rows into the zone.
        BlitTransparent(zone, (v - 6) / 2, (combo->height() - 6) / 2, 7, 4, skins.comboParts, 8, 0, KeyColour);
        return zone;
    }

    // Whether the combo shows the button of a state, pixel for pixel.
    ::testing::AssertionResult showsButton(int state) const
    {
        const QImage image = shot(combo);
        const QImage expected = expectedButton(state);
        // With v 16 and width 113 the zone covers x 95 to 111, which leaves column 112 to the
        // frame.
        const QImage drawn = image.copy(combo->width() - v - 2, 1, v + 1, combo->height() - 2);
        if (drawn == expected)
            return ::testing::AssertionSuccess();
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                if (drawn.pixel(x, y) != expected.pixel(x, y))
                    return ::testing::AssertionFailure() << "state " << state << ": at " << x << "," << y << " "
                                                         << hex(drawn.pixel(x, y)) << " for " << hex(expected.pixel(x, y));
        return ::testing::AssertionFailure() << "sizes differ";
    }

    QPoint onButton() const { return QPoint(combo->width() - 8, 10); }

    SkinTestWindow window;
    QComboBox *combo = nullptr;
    int v = 0;
};

TEST_F(ComboBoxSkinTest, WhiteFieldInAFlatFrameWithTheButtonAtTheRightEnd)
{
    const QImage image = shot(combo);
    const int w = combo->width();
    for (const QPoint &p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, 19), QPoint(w - 1, 19), QPoint(50, 0)})
        EXPECT_PIXEL(image, p.x(), p.y(), BorderColour);
    EXPECT_PIXEL(image, 1, 1, SkinWhite);
    EXPECT_PIXEL(image, w - 2, 10, SkinWhite);
    EXPECT_TRUE(showsButton(0));
    // The arrow's top row, 7 wide, centred in the zone.
    const int arrowLeft = w - v - 2 + (v - 6) / 2;
    EXPECT_PIXEL(image, arrowLeft, 1 + 7, 0xFF19555F);
    EXPECT_PIXEL(image, arrowLeft + 6, 1 + 7, 0xFF19555F);
    EXPECT_PIXEL(image, arrowLeft - 1, 1 + 7, SkinWhite);
    // The text part lies inside the frame, left of the button.
    const QRect edit = combo->lineEdit()->geometry();
    EXPECT_GE(edit.left(), 1);
    // The button zone begins at w − v − 2, so the text may reach the column just before it.
    EXPECT_LE(edit.right(), w - v - 3);
}

TEST_F(ComboBoxSkinTest, ButtonIsHotUnderTheMouseAndTheTextPartIsNot)
{
    QTest::mouseMove(combo, onButton());
    EXPECT_EQ(value(combo, "OLDSTATE"), 1);
    EXPECT_EQ(value(combo, "MOUSEFLAG"), 1);
    EXPECT_TRUE(showsButton(1));
    // The text part is a child widget, so this move must end the button's hot look although the
    // mouse is still within the combo.
    QTest::mouseMove(combo->lineEdit(), QPoint(10, 8));
    EXPECT_EQ(value(combo, "OLDSTATE"), 0);
    EXPECT_TRUE(showsButton(0));
    QTest::mouseMove(combo, onButton());
    QTest::mouseMove(window.widget(), QPoint(300, 250));
    EXPECT_EQ(value(combo, "OLDSTATE"), 0);
    EXPECT_EQ(value(combo, "MOUSEFLAG"), 0);
}

TEST_F(ComboBoxSkinTest, PressInTheTextPartLeavesTheButtonAsItIs)
{
    QTest::mousePress(combo->lineEdit(), Qt::LeftButton, {}, QPoint(10, 8));
    // Read before the release: a press taken by the button would show here as 2, with the list
    // open.
    EXPECT_EQ(value(combo, "OLDSTATE"), 0);
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_TRUE(showsButton(0));
    QTest::mouseRelease(combo->lineEdit(), Qt::LeftButton, {}, QPoint(10, 8));
}

TEST_F(ComboBoxSkinTest, ButtonIsPressedWhileTheListIsOpenWhateverTheMouseDoes)
{
    QTest::mouseMove(combo, onButton());
    QTest::mousePress(combo, Qt::LeftButton, {}, onButton());
    // The checks up to hidePopup need the open list, so the test stops here without it.
    ASSERT_TRUE(combo->view()->isVisible());
    EXPECT_EQ(value(combo, "OLDSTATE"), 2);
    EXPECT_TRUE(showsButton(2));

    // Whatever the combo hears while the list is open.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(combo, &leave);
    QMouseEvent hover(QEvent::MouseMove, QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    // Sent straight to the combo, since an open popup takes the mouse from the widgets beneath it.
    QCoreApplication::sendEvent(combo, &hover);
    EXPECT_EQ(value(combo, "OLDSTATE"), 2);
    EXPECT_TRUE(showsButton(2));

    // The list is framed flat, with a white ring, beside its highlighted row as well.
    QWidget *list = combo->view()->window();
    combo->view()->setCurrentIndex(combo->model()->index(0, 0));
    const QImage framed = shot(list);
    // The row's middle is moved by the view's offset in the popup window, because the shot is of
    // that window.
    const int highlighted = combo->view()->visualRect(combo->model()->index(0, 0)).center().y() +
                            combo->view()->mapTo(list, QPoint(0, 0)).y();
    for (int y : {highlighted, framed.height() / 2}) {
        EXPECT_PIXEL(framed, 0, y, BorderColour);
        EXPECT_PIXEL(framed, 1, y, SkinWhite);
        EXPECT_PIXEL(framed, framed.width() - 2, y, SkinWhite);
    }
    EXPECT_PIXEL(framed, framed.width() - 1, 0, BorderColour);

    combo->hidePopup();
    settle();
    EXPECT_FALSE(combo->view()->isVisible());
    // The release that belongs to the press above comes once the list is gone; the mouse is still
    // on the button, which is therefore hot.
    QTest::mouseRelease(combo, Qt::LeftButton, {}, onButton());
    EXPECT_EQ(value(combo, "OLDSTATE"), 1);
    QTest::mouseMove(window.widget(), QPoint(300, 250));
    settle();
    EXPECT_EQ(value(combo, "OLDSTATE"), 0);
    EXPECT_TRUE(showsButton(0));
}

TEST_F(ComboBoxSkinTest, ReleaseOverTheComboLeavesItHotAndMovesAndResizesNormal)
{
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(onButton()), combo->mapToGlobal(QPointF(onButton())),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(combo, &release);
    EXPECT_EQ(value(combo, "OLDSTATE"), 1);
    combo->move(combo->pos() + QPoint(1, 0));
    EXPECT_EQ(value(combo, "OLDSTATE"), 0);
    // Made hot again, as the move has already put the state back to 0 and the resize would
    // otherwise prove nothing.
    QCoreApplication::sendEvent(combo, &release);
    combo->resize(combo->width() + 2, combo->height());
    EXPECT_EQ(value(combo, "OLDSTATE"), 0);
    QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-5, 5), combo->mapToGlobal(QPointF(-5, 5)), Qt::LeftButton,
                     Qt::NoButton, Qt::NoModifier);
    // Presses the button by hand, so that the release at x −5, left of the combo, has a state to
    // clear.
    EXPECT_EQ(ComboBoxHandler::paintButton(*combo, 2, false), 1);
    QCoreApplication::sendEvent(combo, &away);
    EXPECT_EQ(value(combo, "OLDSTATE"), 0);
}

TEST_F(ComboBoxSkinTest, DateBoxKeepsItsOwnButtonInsideTheFlatFrame)
{
    // Builds both boxes alike, so that a difference between their shots comes from the window they
    // stand in.
    const auto makeDate = [](QWidget *parent) {
        auto *date = new QDateEdit(QDate(2026, 12, 24), parent);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setGeometry(QRect(150, 20, 113, 23));
        // Compared without focus, which the base style marks on its frame.
        date->setFocusPolicy(Qt::NoFocus);
        return date;
    };
    QDateEdit *date = makeDate(window.widget());
    date->show();
    // The same box outside any skinned window: what the base style paints.
    QWidget plain;
    plain.resize(300, 60);
    QDateEdit *own = makeDate(&plain);
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));

    const QImage image = shot(date);
    const QImage native = shot(own);
    const int w = date->width();
    const int h = date->height();
    for (const QPoint &p : {QPoint(0, 0), QPoint(w - 1, h - 1), QPoint(w - 1, h / 2), QPoint(0, h / 2)})
        EXPECT_PIXEL(image, p.x(), p.y(), BorderColour);
    // Two rings in the field's colour, over the button's ends as well.
    for (const QPoint &p : {QPoint(1, 1), QPoint(2, 2), QPoint(w - 2, h / 2), QPoint(w - 3, h / 2), QPoint(w - 10, h - 3)})
        EXPECT_PIXEL(image, p.x(), p.y(), SkinWhite);
    // Inside them, pixel for pixel the base style's box: its grey button, separator and arrow.
    const QRect inside(3, 3, w - 6, h - 6);
    // Border and rings take 3 pixels a side, so the 107 × 17 pixels within them must match the
    // twin.
    EXPECT_EQ(image.copy(inside), native.copy(inside));
    // Not the combo's button: the skin's white zone and its arrow colour are nowhere in it.
    const QImage zone = image.copy(w - v - 2, 3, v + 1 - 2, h - 6);
    int white = 0;
    int skinArrow = 0;
    for (int y = 0; y < zone.height(); ++y)
        for (int x = 0; x < zone.width(); ++x) {
            // Each comparison adds 0 or 1, and the mask drops the alpha byte so that the colour
            // alone counts.
            white += (zone.pixel(x, y) & 0xFFFFFF) == (SkinWhite & 0xFFFFFF);
            skinArrow += (zone.pixel(x, y) & 0xFFFFFF) == 0x19555F;
        }
    // The combo's normal zone is white but for its arrow, so a share under a quarter rules it out.
    EXPECT_LT(white, zone.width() * zone.height() / 4);
    EXPECT_EQ(skinArrow, 0);
    // Hover and press are the base style's too: the skin keeps no state for it.
    QTest::mouseMove(date, QPoint(w - 8, h / 2));
    // An invalid property means that OLDSTATE was not set at all, unlike a stored 0.
    EXPECT_FALSE(date->property("OLDSTATE").isValid());

    date->setEnabled(false);
    EXPECT_PIXEL(shot(date), 0, 0, DisabledBorderColour);
}

} // namespace
} // namespace hyt::test
