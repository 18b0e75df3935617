/*
 * Checks the drawn icons and the hand cursor by reading their pixels: at() renders an icon to an
 * image with an alpha channel, and warmth() reduces that image to one number whose sign tells the
 * blinking look from the resting one.
 */
#include "mainwindow/ProgramIcons.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace hyt::test {
namespace {

QImage at(const QIcon &icon, int size)
{
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Red minus blue over the opaque pixels: positive for warm, negative for cool.
double warmth(const QImage &image)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Faint edge pixels are left out of the average. A pixel of red 200 and blue 50 adds
            // 150; if no pixel is left the result is 0, which fails the blue check and the warm
            // check alike.
            if (c.alpha() < 200)
                continue;
            sum += c.red() - c.blue();
            ++count;
        }
    }
    return count ? sum / count : 0;
}

TEST(ProgramIconsTest, BothIconsAreDrawnAtEveryShownSize)
{
    for (const QIcon &icon : {ProgramIcons::programIcon(), ProgramIcons::alternateIcon()}) {
        const QList<QSize> sizes = icon.availableSizes();
        for (int size : {16, 20, 24, 32, 48, 64, 128, 256}) {
            // QIcon can scale a larger picture down on request, so the pixmap's size alone would
            // not show that this size is really provided.
            EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
            EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size)) << size;
        }
        const QImage small = at(icon, 16);
        EXPECT_EQ(small.pixelColor(8, 8).alpha(), 255) << "the tray size shows something";
        EXPECT_LT(small.pixelColor(0, 0).alpha(), 255) << "the corners are rounded off";
    }
}

TEST(ProgramIconsTest, TheBlinkLookIsWarmWhereTheRestingLookIsBlue)
{
    const double rest = warmth(at(ProgramIcons::programIcon(), 16));
    const double blink = warmth(at(ProgramIcons::alternateIcon(), 16));
    EXPECT_LT(rest, 0);
    EXPECT_GT(blink, 0);
}

TEST(ProgramIconsTest, HandCursorPointsWithItsFingerTip)
{
    const QCursor cursor = ProgramIcons::handCursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), QPoint(6, 0));
    const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(32, 32));
    // The tip may begin in the first or the second row, which leaves room for one row of soft
    // outline.
    EXPECT_TRUE(image.pixelColor(6, 0).alpha() == 255 || image.pixelColor(6, 1).alpha() == 255);
    EXPECT_EQ(image.pixelColor(31, 0).alpha(), 0) << "a hand, not a filled square";
}

} // namespace
} // namespace hyt::test
