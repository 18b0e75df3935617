/*
 * Checks the bitmaps that BuildSkinBitmaps makes, pixel by pixel where it matters. The fixture
 * builds a new set for each test, and the tests only read it: first sizes, format and the count of
 * pixel writes, then a table of colours at chosen points, then the check marks' shapes and the
 * symmetry of the button faces. Colours are compared as 24 bits, without the top byte that
 * Format_RGB32 fills with 0xFF.
 */
#include "skin/SkinBitmaps.h"
#include "skin/SkinSurface.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>

namespace hyt {
namespace {

// One expected colour: a short bitmap name understood by bitmap(), a position in that bitmap, and
// the colour as 0xRRGGBB.
struct Pixel {
    const char *bitmap;
    int x;
    int y;
    unsigned colour;
};

// Returns a reference into the given set, so the set must outlive its use.
const QImage &bitmap(const SkinBitmaps &skins, const std::string &name)
{
    if (name == "faces")
        return skins.buttonFaces;
    if (name == "combo")
        return skins.comboParts;
    if (name == "glyphs")
        return skins.glyphs;
    if (name == "circles")
        return skins.circles;
    // Any name not listed above ends here, "header" among them, so a new bitmap needs its own
    // branch before this line.
    return skins.header;
}

class SkinBitmapsTest : public ::testing::Test {
protected:
    SkinBitmaps skins = BuildSkinBitmaps();
};

TEST_F(SkinBitmapsTest, FiveSurfacesOfTheirSizesEveryPixelSetOnce)
{
    // Holds pointers to the images, so nothing is copied and the fixture's own bitmaps are
    // examined.
    const std::array<std::pair<const QImage *, QSize>, 5> sizes = {{{&skins.buttonFaces, {7, 84}},
                                                                    {&skins.comboParts, {15, 18}},
                                                                    {&skins.glyphs, {18, 24}},
                                                                    {&skins.circles, {13, 52}},
                                                                    {&skins.header, {9, 20}}}};
    for (const auto &[image, size] : sizes) {
        EXPECT_EQ(image->size(), size);
        EXPECT_EQ(image->format(), QImage::Format_RGB32);
    }
    // The areas added up: 7 × 84 + 15 × 18 + 18 × 24 + 13 × 52 + 9 × 20 = 588 + 270 + 432 + 676 +
    // 180 = 2146.
    EXPECT_EQ(skins.pixelWrites, 2146);
    // The total alone could be right with one pixel written twice and another missed, so this is
    // checked as well.
    EXPECT_TRUE(skins.eachPixelOnce);
}

TEST_F(SkinBitmapsTest, TellingColoursAreExact)
{
    // Several parts are stacked or set side by side in one bitmap. Button faces take 21 rows each,
    // so row 62 is the bottom of the third and 63 the top of the fourth; option circles take 13
    // rows, so (6, 12) and (6, 13) are neighbours in two different circles. Header looks take
    // three columns each. 0xFF00FF is the key colour found around the shapes.
    const Pixel pixels[] = {
        // button outlines and the rounded corners of the normal face
        {"faces", 3, 0, 0x1B8FD5}, {"faces", 0, 10, 0x1B8FD5}, {"faces", 6, 30, 0x1B8FD5}, {"faces", 3, 62, 0x1B8FD5},
        {"faces", 0, 0, 0xBFE1F9}, {"faces", 1, 0, 0x6BB3E3}, {"faces", 2, 0, 0x2C97D8},
        {"faces", 6, 0, 0xBFE1F9}, {"faces", 5, 0, 0x6BB3E3}, {"faces", 4, 0, 0x2C97D8},
        {"faces", 3, 63, 0x87C3E8}, {"faces", 0, 73, 0x87C3E8}, {"faces", 3, 83, 0x87C3E8},
        // the faces' insides
        {"faces", 3, 1, 0xFFFFFF}, {"faces", 3, 2, 0xFFFFFF}, {"faces", 3, 19, 0xB1D0EA},
        {"faces", 3, 22, 0x28A3E6}, {"faces", 3, 40, 0x4CC3FB}, {"faces", 3, 23, 0xE4F2FC}, {"faces", 3, 39, 0x99D2F3},
        {"faces", 3, 44, 0x39BCFB}, {"faces", 3, 45, 0x86CCF3}, {"faces", 3, 64, 0xF8FBFD}, {"faces", 3, 82, 0xD2E3F3},
        // combo button faces and arrows
        {"combo", 0, 0, 0x4EA0D1}, {"combo", 0, 17, 0x4EA0D1}, {"combo", 4, 9, 0x4EA0D1},
        {"combo", 2, 0, 0xC1EEFD}, {"combo", 2, 17, 0x65B8E3}, {"combo", 6, 0, 0x61B5E2}, {"combo", 6, 17, 0xBCEBFC},
        {"combo", 8, 0, 0x19555F}, {"combo", 14, 0, 0x19555F}, {"combo", 11, 3, 0x19555F}, {"combo", 10, 3, 0xFF00FF},
        {"combo", 8, 4, 0x84A5AC}, {"combo", 11, 7, 0x84A5AC}, {"combo", 8, 8, 0xFF00FF}, {"combo", 14, 17, 0xFF00FF},
        // indeterminate squares and option dots
        {"glyphs", 1, 9, 0x51B41B}, {"glyphs", 7, 15, 0x399606}, {"glyphs", 10, 9, 0xA6D98B},
        {"glyphs", 16, 15, 0x9AC980}, {"glyphs", 0, 9, 0xFF00FF}, {"glyphs", 8, 12, 0xFF00FF},
        {"glyphs", 2, 18, 0xFF00FF}, {"glyphs", 4, 18, 0x5CBA28}, {"glyphs", 2, 20, 0x50AC1D},
        {"glyphs", 4, 22, 0x409910}, {"glyphs", 6, 22, 0xFF00FF}, {"glyphs", 12, 18, 0xC3E5AF},
        {"glyphs", 13, 18, 0xADDC93}, {"glyphs", 12, 19, 0xA7D88C}, {"glyphs", 15, 21, 0xBBDCA9},
        {"glyphs", 13, 22, 0x9FCC87}, {"glyphs", 15, 22, 0xFF00FF},
        // option circles: the ring where it meets each side, towards the diagonals, outside, inside
        {"circles", 6, 0, 0x83A6D2}, {"circles", 0, 6, 0x83A6D2}, {"circles", 12, 6, 0x83A6D2},
        {"circles", 6, 12, 0x83A6D2}, {"circles", 6, 13, 0x83A6D2}, {"circles", 6, 26, 0x6489C1},
        {"circles", 0, 45, 0xC1D2E8}, {"circles", 2, 2, 0xBCCFE7}, {"circles", 10, 28, 0xA4BCDD},
        {"circles", 2, 41, 0xDDE7F3}, {"circles", 0, 0, 0xFF00FF}, {"circles", 12, 51, 0xFF00FF},
        {"circles", 6, 6, 0xFFFFFF}, {"circles", 6, 45, 0xFFFFFF},
        // header slices
        {"header", 0, 19, 0xC0DAF2}, {"header", 4, 19, 0xC0DAF2}, {"header", 8, 19, 0xC0DAF2},
        {"header", 2, 9, 0x7AB0D9}, {"header", 2, 10, 0x7AB0D9}, {"header", 2, 11, 0x7AB0D9},
        {"header", 1, 0, 0xEAF5FE}, {"header", 1, 18, 0xD3E5F6}, {"header", 3, 0, 0xBDE6FD},
        {"header", 5, 0, 0xBDE6FD}, {"header", 3, 9, 0x5EC2FA}, {"header", 4, 0, 0xD3EEFE},
        {"header", 4, 18, 0xAFE1FD}, {"header", 6, 0, 0x97D7FB}, {"header", 6, 10, 0x5EC2FA},
        {"header", 7, 1, 0x9FDCFF}, {"header", 7, 18, 0xC8F2FF},
    };
    for (const Pixel &pixel : pixels) {
        const QRgb found = bitmap(skins, pixel.bitmap).pixel(pixel.x, pixel.y) & 0xFFFFFF;
        // The message gives the bitmap and position, since all entries share this one line.
        EXPECT_EQ(found, pixel.colour) << pixel.bitmap << " (" << pixel.x << ", " << pixel.y << ")";
    }
}

TEST_F(SkinBitmapsTest, CheckMarksHaveTheirShapeInRowColoursOnTheKey)
{
    // For each row from the top, the columns that belong to the mark; the other columns of the
    // nine must hold the key colour.
    const std::array<std::set<int>, 8> rows = {{{8}, {7, 8}, {6, 7, 8}, {0, 1, 5, 6, 7}, {0, 1, 2, 4, 5, 6},
                                                {1, 2, 3, 4, 5}, {2, 3, 4}, {3}}};
    // One colour for each row, darker towards the bottom.
    const std::array<unsigned, 8> enabled = {0x54B71D, 0x51B41B, 0x4DAF17, 0x48A913,
                                             0x43A20F, 0x3E9C0A, 0x399606, 0x359102};
    const std::array<unsigned, 8> disabled = {0xA8DA8C, 0xA6D98B, 0xA4D689, 0xA2D387,
                                              0x9FD085, 0x9DCD82, 0x9AC980, 0x98C77E};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 9; ++x) {
            // The two marks share this shape, nine columns apart. At row 7 only column 3 is set,
            // so (3, 7) must be 0x359102 and (12, 7) must be 0x98C77E.
            const bool set = rows[size_t(y)].count(x) > 0;
            EXPECT_EQ(skins.glyphs.pixel(x, y) & 0xFFFFFF, set ? enabled[size_t(y)] : 0xFF00FFu) << x << "," << y;
            EXPECT_EQ(skins.glyphs.pixel(9 + x, y) & 0xFFFFFF, set ? disabled[size_t(y)] : 0xFF00FFu) << x << "," << y;
        }
    }
}

TEST_F(SkinBitmapsTest, ButtonFacesAreSymmetricAndRoundedTowardsTheirCorners)
{
    // Column 3 is the middle of the seven and its own mirror, so comparing columns 0 to 2 with 6
    // to 4 covers the width.
    for (int y = 0; y < 84; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(skins.buttonFaces.pixel(x, y), skins.buttonFaces.pixel(6 - x, y)) << x << "," << y;
    // Each face's corner is lighter than the outline beside it, on all four corners.
    for (int state = 0; state < 4; ++state) {
        // The first row of this face: 0, 21, 42 or 63, with its last row 20 further down.
        const int top = 21 * state;
        for (const auto &[x, y] : {std::pair{0, top}, {0, top + 20}, {6, top}, {6, top + 20}}) {
            const QRgb corner = skins.buttonFaces.pixel(x, y);
            // The middle of the top edge gives the outline's colour for all four corners of the
            // face.
            const QRgb outline = skins.buttonFaces.pixel(3, top);
            // A higher grey value is lighter. In the normal face the corner 0xBFE1F9 comes to 217
            // and the outline 0x1B8FD5 to 114.
            EXPECT_GT(qGray(corner), qGray(outline)) << state;
        }
    }
}

} // namespace
} // namespace hyt
