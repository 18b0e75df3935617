/*
 * Checks the flat frame that the skin puts round text boxes, spin boxes, lists and progress bars:
 * a border of one pixel and, in the field's colour, the rings within it. Each test adds widgets to
 * the fixture's window, shows it and reads single pixels from a shot, counted from the widget's
 * top left corner.
 */
#include "SkinTestWindow.h"

#include "skin/SkinColours.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSpinBox>
#include <QTreeWidget>

namespace hyt::test {
namespace {

// Differs from SkinWhite, so that a ring painted in a fixed white would be caught.
constexpr QRgb Cream = 0xFFFFF8E0;

void setBase(QWidget *widget, QRgb colour)
{
    // Changes a copy of the palette, which leaves the other colour roles as they were.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

class FrameSkinTest : public ::testing::Test {
protected:
    SkinTestWindow window;
};

TEST_F(FrameSkinTest, TwoPixelSunkenTextBoxGetsAOnePixelFrameAndTwoRings)
{
    auto *text = window.add(new QPlainTextEdit(QStringLiteral("标题文字")), QRect(10, 10, 120, 40));
    text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    text->setLineWidth(2);
    setBase(text, Cream);
    // A Panel frame is as wide as its line. Border and rings take 3 pixels, one more than this
    // frame, so the second ring lies over the first pixel of the text area.
    ASSERT_EQ(text->frameWidth(), 2);
    auto *pale = window.add(new QPlainTextEdit, QRect(10, 60, 120, 40));
    pale->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pale->setLineWidth(2);
    pale->setEnabled(false);
    window.show();

    const QImage image = shot(text);
    const int w = image.width();
    const int h = image.height();
    for (const QPoint &p : {QPoint(0, 20), QPoint(w - 1, 20), QPoint(60, 0), QPoint(60, h - 1)})
        EXPECT_PIXEL(image, p.x(), p.y(), BorderColour);
    for (int ring = 1; ring <= 2; ++ring) {
        EXPECT_PIXEL(image, ring, 20, Cream);
        EXPECT_PIXEL(image, w - 1 - ring, 20, Cream);
        EXPECT_PIXEL(image, 60, ring, Cream);
        EXPECT_PIXEL(image, 60, h - 1 - ring, Cream);
    }
    EXPECT_PIXEL(shot(pale), 0, 20, DisabledBorderColour);
}

TEST_F(FrameSkinTest, LineEditFramedFlatItsTextKept)
{
    auto *edit = window.add(new QLineEdit(QStringLiteral("禁用")), QRect(10, 10, 120, 23));
    window.show();
    const QImage image = shot(edit);
    EXPECT_PIXEL(image, 0, 11, BorderColour);
    EXPECT_PIXEL(image, 119, 11, BorderColour);
    EXPECT_PIXEL(image, 1, 11, SkinWhite);
    bool text = false;
    // Looks for one dark pixel in x 3 to 59 and y 3 to 19, clear of border and rings, and stops at
    // the first.
    for (int x = 3; x < 60 && !text; ++x)
        for (int y = 3; y < 20 && !text; ++y)
            text = qGray(image.pixel(x, y)) < 128;
    EXPECT_TRUE(text) << "the caption is drawn over the panel";
    edit->setEnabled(false);
    EXPECT_PIXEL(shot(edit), 0, 11, DisabledBorderColour);
}

TEST_F(FrameSkinTest, SpinBoxFramedFlatAroundItsArrows)
{
    auto *spin = window.add(new QSpinBox, QRect(10, 10, 80, 23));
    window.show();
    const QImage image = shot(spin);
    for (const QPoint &p : {QPoint(0, 11), QPoint(79, 11), QPoint(40, 0), QPoint(40, 22)})
        EXPECT_PIXEL(image, p.x(), p.y(), BorderColour);
}

TEST_F(FrameSkinTest, ListWithAVerticalScrollBarHasItsRingsInsideTheEdgeOnly)
{
    auto *list = window.add(new QTreeWidget, QRect(10, 10, 200, 120));
    list->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    list->setLineWidth(2);
    setBase(list, Cream);
    // Forty rows are more than fit in a height of 120, which brings up the scroll bar; the list
    // owns the items.
    for (int i = 0; i < 40; ++i)
        new QTreeWidgetItem(list, {QStringLiteral("新闻标题 %1").arg(i)});
    window.show();
    ASSERT_TRUE(list->verticalScrollBar()->isVisible());
    const QImage image = shot(list);
    const int w = image.width();
    const int y = 60;
    EXPECT_PIXEL(image, 0, y, BorderColour);
    EXPECT_PIXEL(image, w - 1, y, BorderColour);
    EXPECT_PIXEL(image, 1, y, Cream);
    EXPECT_PIXEL(image, w - 2, y, Cream);
    // The scroll bar starts right inside the rings, its width not counted into them.
    QScrollBar *bar = list->verticalScrollBar();
    // Border and ring take w − 1 and w − 2, so the bar must end at w − 3, which is 197 here.
    EXPECT_EQ(bar->mapTo(list, QPoint(bar->width() - 1, 0)).x(), w - 3);
    // A second ring on this side would cover the bar's last column.
    EXPECT_NE(hex(image.pixel(w - 3, y)), hex(Cream));
}

TEST_F(FrameSkinTest, ProgressBarFilledAsAFractionOfItsScale)
{
    auto *bar = window.add(new QProgressBar, QRect(10, 10, 104, 20));
    bar->setRange(0, 30000);
    bar->setValue(15000);
    auto *tall = window.add(new QProgressBar, QRect(150, 10, 20, 104));
    tall->setOrientation(Qt::Vertical);
    tall->setRange(0, 30000);
    tall->setValue(15000);
    window.show();

    QImage image = shot(bar);
    EXPECT_PIXEL(image, 0, 10, BorderColour);
    EXPECT_PIXEL(image, 1, 10, SkinWhite);
    // The inside is 100 wide from x 2: half of it filled.
    EXPECT_PIXEL(image, 2, 10, ProgressColour);
    // 15000 of 30000 over 100 pixels is 50, so the fill runs from x 2 to 51.
    EXPECT_PIXEL(image, 51, 10, ProgressColour);
    EXPECT_PIXEL(image, 52, 10, SkinWhite);
    EXPECT_PIXEL(image, 101, 10, SkinWhite);

    image = shot(tall);
    // The vertical bar fills from the bottom: its inside is y 2 to 101, and half of that is y 52
    // to 101.
    EXPECT_PIXEL(image, 10, 101, ProgressColour);
    EXPECT_PIXEL(image, 10, 52, ProgressColour);
    EXPECT_PIXEL(image, 10, 51, SkinWhite);

    // Zero must leave even the first inside column unfilled.
    bar->setValue(0);
    image = shot(bar);
    EXPECT_PIXEL(image, 2, 10, SkinWhite);
    EXPECT_PIXEL(image, 50, 10, SkinWhite);
    // Any range: the fraction of the way from its minimum to its maximum.
    bar->setRange(0, 100);
    bar->setValue(25);
    image = shot(bar);
    // 25 of 100 makes 25 pixels, x 2 to 26.
    EXPECT_PIXEL(image, 26, 10, ProgressColour);
    EXPECT_PIXEL(image, 27, 10, SkinWhite);
}

} // namespace
} // namespace hyt::test
