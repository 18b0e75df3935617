/*
 * Checks the skin's drawing calls pixel by pixel against bitmaps built afresh for each test. For
 * sliced drawings the expected source pixel comes from sliceSource(), which keeps the margins one
 * to one and leaves the middle to mapped(). Surfaces start in one plain colour, so a pixel wrongly
 * painted or wrongly left alone shows up. Text depends on the installed fonts, so text() renders
 * captions to images that are compared with each other or searched by inkOutside().
 */
#include "skin/SkinBitmaps.h"
#include "skin/SkinDrawing.h"
#include "skin/SkinSurface.h"

#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

namespace hyt {
namespace {

QImage whiteSurface(int width, int height)
{
    QImage surface = CreateSurface(width, height);
    surface.fill(0xFFFFFFFF);
    return surface;
}

// The source pixel a destination pixel i of n reads from a piece of m.
int mapped(int i, int n, int m)
{
    // Sampling goes by pixel centres: (i + 0.5) * m / n, doubled to stay in whole numbers and
    // rounded down. With i = 9, n = 19 and m = 15 this is 285 / 38 = 7. An i below n stays below
    // m; n must not be 0.
    return (2 * i + 1) * m / (2 * n);
}

// One axis of the nine slices: which source coordinate a destination one reads.
int sliceSource(int d, int length, int sourceLength, int first, int last)
{
    // For 25 rows from a 21-row source with margins of 3, row 2 reads 2, row 24 reads 21 - 1 = 20
    // and row 12 reads 3 + mapped(9, 19, 15) = 10. The near margin wins where both overlap.
    if (d < first)
        return d;
    if (d >= length - last)
        return sourceLength - (length - d);
    return first + mapped(d - first, length - first - last, sourceLength - first - last);
}

class SkinDrawingTest : public ::testing::Test {
protected:
    SkinBitmaps skins = BuildSkinBitmaps();
};

TEST_F(SkinDrawingTest, FaceSlicedOntoAButton)
{
    QImage button = whiteSurface(75, 25);
    // The piece is the 21-row face that starts at row 21. Margins of 3 leave one source column and
    // 15 source rows for a middle of 69 by 19.
    ASSERT_TRUE(DrawSliced(button, 0, 0, 75, 25, skins.buttonFaces, 0, 21, 7, 21, 3, 3, 3, 3));
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 75; ++x) {
            const int sx = sliceSource(x, 75, 7, 3, 3);
            const int sy = sliceSource(y, 25, 21, 3, 3);
            ASSERT_EQ(button.pixel(x, y), skins.buttonFaces.pixel(sx, 21 + sy)) << x << "," << y;
        }
    }
    // The corners are the face's own; the centre is its single middle column.
    EXPECT_EQ(button.pixel(74, 24), skins.buttonFaces.pixel(6, 41));
    EXPECT_EQ(button.pixel(40, 12), skins.buttonFaces.pixel(3, 21 + 3 + mapped(9, 19, 15)));
}

TEST_F(SkinDrawingTest, NoMarginsStretchTheWholeSourceOnce)
{
    QImage target = whiteSurface(20, 30);
    ASSERT_TRUE(DrawSliced(target, 0, 0, 20, 30, skins.header, 0, 0, 9, 20, 0, 0, 0, 0));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(target.pixel(x, y), skins.header.pixel(mapped(x, 20, 9), mapped(y, 30, 20))) << x << "," << y;
}

TEST_F(SkinDrawingTest, FourWideSourceKeepsItsOneColumnCentre)
{
    QImage target = whiteSurface(30, 20);
    // The first margin is the left one: two columns kept on the left and one on the right leave a
    // single column to fill the 27 between.
    ASSERT_TRUE(DrawSliced(target, 0, 0, 30, 20, skins.comboParts, 0, 0, 4, 18, 2, 1, 1, 1));
    for (int y = 0; y < 20; ++y) {
        const int sy = sliceSource(y, 20, 18, 1, 1);
        EXPECT_EQ(target.pixel(0, y), skins.comboParts.pixel(0, sy));
        EXPECT_EQ(target.pixel(1, y), skins.comboParts.pixel(1, sy));
        for (int x = 2; x < 29; ++x) // width − 3 columns from the one centre column
            ASSERT_EQ(target.pixel(x, y), skins.comboParts.pixel(2, sy)) << x << "," << y;
        EXPECT_EQ(target.pixel(29, y), skins.comboParts.pixel(3, sy));
    }
}

TEST_F(SkinDrawingTest, EmptyBoxesDrawNothing)
{
    QImage target = whiteSurface(10, 10);
    // QImage shares its pixels until one side is written to, so this copy keeps the untouched
    // state.
    const QImage before = target;
    EXPECT_FALSE(DrawSliced(target, 0, 0, 0, 10, skins.buttonFaces, 0, 0, 7, 21, 3, 3, 3, 3));
    EXPECT_FALSE(DrawSliced(target, 0, 0, 10, 0, skins.buttonFaces, 0, 0, 7, 21, 3, 3, 3, 3));
    EXPECT_FALSE(DrawSliced(target, 0, 0, 10, 10, skins.buttonFaces, 0, 0, 0, 21, 3, 3, 3, 3));
    EXPECT_FALSE(DrawSliced(target, 0, 0, 10, 10, skins.buttonFaces, 0, 0, 7, 0, 3, 3, 3, 3));
    EXPECT_EQ(target, before);
    // Margins larger than the box, or a box beyond the source, still stay inside.
    EXPECT_TRUE(DrawSliced(target, 8, 8, 4, 4, skins.buttonFaces, 5, 80, 7, 21, 9, 9, 9, 9));
}

TEST_F(SkinDrawingTest, ArrowThroughTheKeyOntoWhite)
{
    QImage target = whiteSurface(11, 8);
    BlitTransparent(target, 2, 2, 7, 4, skins.comboParts, 8, 0, KeyColour);
    const int widths[] = {7, 5, 3, 1};
    int arrowPixels = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 11; ++x) {
            const int row = y - 2;
            // The row tests come first because they keep widths[row] within its four entries.
            // Halving rounds down to 3, 2, 1 and 0 columns on either side of the middle column, 2
            // + 3 = 5.
            const bool inArrow = row >= 0 && row < 4 && std::abs(x - 5) <= widths[row] / 2;
            EXPECT_EQ(target.pixel(x, y) & 0xFFFFFF, inArrow ? 0x19555Fu : 0xFFFFFFu) << x << "," << y;
            arrowPixels += inArrow;
        }
    }
    EXPECT_EQ(arrowPixels, 16);
}

TEST_F(SkinDrawingTest, PieceWithoutKeyPixelsIsAPlainCopy)
{
    QImage target = whiteSurface(7, 21);
    BlitTransparent(target, 0, 0, 7, 21, skins.buttonFaces, 0, 42, KeyColour);
    // Image equality covers size and format as well as pixels, so the surface must share the skin
    // bitmap's format.
    EXPECT_EQ(target, skins.buttonFaces.copy(0, 42, 7, 21));
}

TEST_F(SkinDrawingTest, CheckMarkThroughTheKeyShowsItsTwentySixPixels)
{
    QImage target = whiteSurface(13, 13);
    BlitTransparent(target, 2, 2, 9, 8, skins.glyphs, 0, 0, KeyColour);
    int shown = 0;
    for (int y = 0; y < 13; ++y) {
        for (int x = 0; x < 13; ++x) {
            const bool inPiece = x >= 2 && x < 11 && y >= 2 && y < 10;
            // Outside the 9 by 8 piece the key colour stands in for a source pixel, so one rule
            // expects white there too and glyphs is not read beyond the piece.
            const QRgb source = inPiece ? skins.glyphs.pixel(x - 2, y - 2) : KeyColour;
            const bool mark = (source & 0xFFFFFF) != (KeyColour & 0xFFFFFF);
            EXPECT_EQ(target.pixel(x, y), mark ? source : 0xFFFFFFFFu) << x << "," << y;
            shown += mark;
        }
    }
    EXPECT_EQ(shown, 26);
}

TEST_F(SkinDrawingTest, SlicedThroughTheKeyKeepsTheGroundOutsideTheCircle)
{
    QImage target = CreateSurface(13, 13);
    // On red, pixels the key leaves alone can be told from the circle's white middle; on white
    // they would look alike.
    target.fill(0xFFFF0000);
    ASSERT_TRUE(DrawSliced(target, 0, 0, 13, 13, skins.circles, 0, 0, 13, 13, 5, 5, 5, 5, KeyColour));
    EXPECT_EQ(target.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(target.pixel(6, 0), skins.circles.pixel(6, 0));
    EXPECT_EQ(target.pixel(6, 6), 0xFFFFFFFFu);
}

TEST_F(SkinDrawingTest, PainterSlicingAtScaleTwoKeepsSkinPixelsLogical)
{
    QImage target(150, 50, QImage::Format_RGB32);
    target.fill(0xFFFFFFFF);
    target.setDevicePixelRatio(2);
    {
        QPainter painter(&target);
        ASSERT_TRUE(DrawSliced(painter, QRect(0, 0, 75, 25), skins.buttonFaces, QRect(0, 0, 7, 21),
                               QMargins(3, 3, 3, 3)));
    }
    // Each corner skin pixel covers two by two device pixels; the margins are 6 device pixels.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(target.pixel(x, y), skins.buttonFaces.pixel(x / 2, y / 2)) << x << "," << y;
    EXPECT_EQ(target.pixel(149, 49), skins.buttonFaces.pixel(6, 20));
    // The middle is stretched in device pixels: 50 - 12 = 38 rows share 15 source rows, and the
    // first of them, row 6, reads source row 3 + 0.
    EXPECT_EQ(target.pixel(75, 6), skins.buttonFaces.pixel(3, 3 + mapped(0, 38, 15)));
}

TEST_F(SkinDrawingTest, BoxesEndBeforeTheirFarEdges)
{
    QImage target = whiteSurface(10, 10);
    {
        // The inner block ends the painter before the pixels are read. Three columns from 2 are 2
        // to 4, and the frame's last column is 6 + 4 - 1 = 9.
        QPainter painter(&target);
        FillBox(painter, 2, 2, 3, 3, Qt::black);
        FrameBox(painter, 6, 1, 4, 5, Qt::red);
    }
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool filled = x >= 2 && x < 5 && y >= 2 && y < 5;
            const bool frame = x >= 6 && x < 10 && y >= 1 && y < 6 && (x == 6 || x == 9 || y == 1 || y == 5);
            const QRgb expected = filled ? 0xFF000000u : frame ? 0xFFFF0000u : 0xFFFFFFFFu;
            EXPECT_EQ(target.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(SkinDrawingTest, FocusMarkIsADottedEdgeThatADrawingTwiceTakesAway)
{
    QImage target = whiteSurface(12, 9);
    const QImage before = target;
    {
        QPainter painter(&target);
        FocusBox(painter, 1, 1, 10, 7);
    }
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool edge = x >= 1 && x <= 10 && y >= 1 && y <= 7 && (x == 1 || x == 10 || y == 1 || y == 7);
            const bool dot = edge && (x - 1 + y - 1) % 2 == 0;
            EXPECT_EQ(target.pixel(x, y), dot ? 0xFF000000u : 0xFFFFFFFFu) << x << "," << y;
        }
    }
    {
        // The second drawing has to turn the black dots white again, so the mark must depend on
        // what lies under it; painting plain black would fail.
        QPainter painter(&target);
        FocusBox(painter, 1, 1, 10, 7);
    }
    EXPECT_EQ(target, before);
}

QImage text(const QString &caption, unsigned format, int width = 120)
{
    // The text box leaves 10 pixels free at either side and 5 above and below, so text that runs
    // out of it still lands on the image, where inkOutside() can find it.
    QImage target(width, 30, QImage::Format_RGB32);
    target.fill(0xFFFFFFFF);
    QPainter painter(&target);
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(Qt::black);
    DrawTextBox(painter, caption, 10, 5, width - 20, 20, format);
    return target;
}

bool inkOutside(const QImage &image, const QRect &box)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!box.contains(x, y) && image.pixel(x, y) != 0xFFFFFFFFu)
                return true;
    return false;
}

TEST_F(SkinDrawingTest, TextAmpersandsUnderlineAndEllipsisCuts)
{
    const QImage cjk = text(QStringLiteral("查询"), CaptionFormat);
    EXPECT_NE(cjk, text(QString(), CaptionFormat)) << "the CJK caption draws";
    EXPECT_FALSE(inkOutside(cjk, QRect(10, 5, 100, 20)));

    // "&&" is one ampersand; "&Y" is Y underlined.
    EXPECT_EQ(text(QStringLiteral("A&&B"), CaptionFormat), text(QStringLiteral("A&B"), CaptionFormat | TextNoPrefix));
    EXPECT_NE(text(QStringLiteral("是(&Y)"), CaptionFormat), text(QStringLiteral("是(Y)"), CaptionFormat));

    // A caption too long for its box ends in an ellipsis inside the box.
    const QString longCaption = QStringLiteral("这是一个很长很长很长的按钮标题");
    const QImage cut = text(longCaption, CaptionFormat, 80);
    EXPECT_FALSE(inkOutside(cut, QRect(10, 5, 60, 20)));
    // Staying inside the box could be mere clipping; the difference from the same caption without
    // the flag shows that the ellipsis flag has an effect.
    EXPECT_NE(cut, text(longCaption, CaptionFormat & ~TextEndEllipsis, 80));
}

} // namespace
} // namespace hyt
