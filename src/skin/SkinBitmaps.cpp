/*
 * Paints the skin's five bitmaps from formulas and colour tables, so no image files are loaded.
 * Each bitmap has a function that maps a pixel's x and y to its colour, first splitting the
 * coordinates into a state or part and a place within it. PixelWriter calls that function across
 * the surface and keeps a tally of the writes. The layouts are fixed: code that cuts pieces out of
 * the bitmaps, such as the header's, relies on the same offsets.
 */
#include "skin/SkinBitmaps.h"

#include "skin/SkinSurface.h"

#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace hyt {

namespace {

// Returned for pixels that lie outside a glyph or circle.
constexpr QRgb Key = KeyColour;

// Adds full alpha to a six-digit colour, so that results compare equal to other opaque colours, as
// outlineNearCorner needs.
constexpr QRgb rgb(unsigned value)
{
    return 0xFF000000u | value;
}

// Mixes a towards b by t (0 keeps a, 1 gives b).
QRgb mix(QRgb a, QRgb b, double t)
{
    // Callers may overshoot: the header's divider asks for 9 / 8 in row 0 and gets plain b.
    t = std::clamp(t, 0.0, 1.0);
    const auto channel = [t](int from, int to) { return qRound(from + (to - from) * t); };
    return qRgb(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)));
}

// Runs down a list of colours evenly from row first to row last.
QRgb gradient(std::initializer_list<QRgb> stops, int row, int first, int last)
{
    // Needs at least one stop, and two for rows between first and last, where the size less 2
    // would otherwise wrap round. Rows outside the range take the nearest end colour.
    const std::vector<QRgb> colours(stops);
    if (row <= first || last <= first)
        return colours.front();
    if (row >= last)
        return colours.back();
    // Six stops over rows 1 to 19 give row 10 the place 9 / 18 * 5 = 2.5, halfway between the
    // third and fourth stops.
    const double at = double(row - first) / (last - first) * (colours.size() - 1);
    const auto index = std::min<size_t>(size_t(at), colours.size() - 2);
    return mix(colours[index], colours[index + 1], at - index);
}

// Sets each pixel of a surface once, and keeps the tally the build reports.
class PixelWriter {
public:
    // Holds a reference to the tally, so the SkinBitmaps must outlive the writer.
    explicit PixelWriter(SkinBitmaps &tally) : m_tally(tally) {}

    // Asks colourOf for one colour per pixel, row by row from the top. The two flags add up over
    // successive surfaces, so a single fault in one of them makes eachOnce() false for good.
    template <typename ColourOf>
    void paint(QImage &surface, ColourOf colourOf)
    {
        std::vector<bool> written(size_t(surface.width()) * surface.height());
        for (int y = 0; y < surface.height(); ++y) {
            for (int x = 0; x < surface.width(); ++x) {
                const size_t index = size_t(y) * surface.width() + x;
                if (written[index])
                    m_twice = true;
                written[index] = true;
                surface.setPixel(x, y, colourOf(x, y));
                ++m_tally.pixelWrites;
            }
        }
        m_missed = m_missed || std::find(written.begin(), written.end(), false) != written.end();
    }

    bool eachOnce() const { return !m_twice && !m_missed; }

private:
    SkinBitmaps &m_tally;
    bool m_twice = false;
    bool m_missed = false;
};

// ---- push button faces -------------------------------------------------------

// How far the outline pixels near a corner are blended towards the background:
// the corner itself, its neighbour and the one after (#BFE1F9, #6BB3E3, #2C97D8
// on the normal face's top row).
QRgb outlineNearCorner(QRgb outline, int fromCorner)
{
    static constexpr std::array<double, 3> towardsWhite = {0.72, 0.33, 0.07};
    // The distance is an index into the tables below, so it must not be negative.
    if (fromCorner >= 3)
        return outline;
    // The common outline takes exact colours, which the mix would only come near; the disabled
    // outline is mixed.
    if (outline == rgb(0x1B8FD5)) {
        static constexpr std::array<unsigned, 3> exact = {0xBFE1F9, 0x6BB3E3, 0x2C97D8};
        return rgb(exact[fromCorner]);
    }
    return mix(outline, rgb(0xFFFFFF), towardsWhite[fromCorner]);
}

// Colours a face within its outline, for x from 1 to 5 and y from 1 to 19. The ring is the line of
// pixels next to the outline; only states 1 and 2 give it colours of its own.
QRgb faceInside(int state, int x, int y)
{
    const bool ring = x == 1 || x == 5 || y == 1 || y == 19;
    switch (state) {
    case 0:
        return gradient({rgb(0xFFFFFF), rgb(0xFFFFFF), rgb(0xF4F9FD), rgb(0xE6F0F9), rgb(0xD3E5F4), rgb(0xB1D0EA)}, y,
                        1, 19);
    case 1:
        if (ring)
            return gradient({rgb(0x28A3E6), rgb(0x4CC3FB)}, y, 1, 19);
        if (x == 3)
            return gradient({rgb(0xE4F2FC), rgb(0xC6EDFF), rgb(0xB5E1F8), rgb(0x99D2F3)}, y, 2, 18);
        return gradient({rgb(0xC6EDFF), rgb(0xBDE8FD), rgb(0xAEDCF6), rgb(0x99D2F3)}, y, 2, 18);
    case 2:
        if (ring)
            return gradient({rgb(0x28A3E6), rgb(0x4CC3FB)}, y, 1, 19);
        // Two fixed rows under the ring darken the top of the pressed face, and the gradient
        // starts below them.
        if (y == 2)
            return rgb(0x39BCFB);
        if (y == 3)
            return rgb(0x86CCF3);
        return gradient({rgb(0x9AD4F5), rgb(0xB9E1F8), rgb(0xD6EEFC), rgb(0xD6EEFC), rgb(0xCDEAFB)}, y, 4, 18);
    default:
        return gradient({rgb(0xF8FBFD), rgb(0xF8FBFD), rgb(0xEAF2F9), rgb(0xD2E3F3)}, y, 1, 19);
    }
}

// Four faces of 21 rows are stacked in the strip: y = 47 is state 2, row 5. Columns mirror round
// the middle, so x = 5 is one pixel from its corner, like x = 1.
QRgb buttonFacePixel(int x, int y)
{
    const int state = y / 21;
    const int row = y % 21;
    const QRgb outline = state == 3 ? rgb(0x87C3E8) : rgb(0x1B8FD5);
    if (row == 0 || row == 20)
        return outlineNearCorner(outline, std::min(x, 6 - x));
    if (x == 0 || x == 6)
        return outlineNearCorner(outline, std::min(row, 20 - row));
    const QRgb inside = faceInside(state, x, row);
    // The pixel inside each corner carries part of the rounded outline.
    if ((x == 1 || x == 5) && (row == 1 || row == 19))
        return mix(inside, outline, 0.45);
    return inside;
}

// ---- combo button ------------------------------------------------------------

QRgb comboPixel(int x, int y)
{
    // Columns 8 to 14 hold two downward triangles, one above the other. At y = 5 the row is 1 and
    // half is 2, so columns 9 to 13 are set in the second triangle's colour.
    if (x >= 8) {
        const int row = y % 4;
        const int half = 3 - row; // rows 7, 5, 3 and 1 wide round column 11
        if (y >= 8 || std::abs(x - 11) > half)
            return Key;
        return y < 4 ? rgb(0x19555F) : rgb(0x84A5AC);
    }
    // Columns 0 to 3 and 4 to 7 are two slices of the same build: a line on the left, a lightened
    // column, the plain gradient and a slightly shaded column. The gradient darkens downwards in
    // the first slice and lightens in the second.
    const int column = x % 4;
    if (column == 0)
        return rgb(0x4EA0D1);
    const bool hot = x < 4;
    const QRgb middle = hot ? gradient({rgb(0xC1EEFD), rgb(0x9ED9F5), rgb(0x65B8E3)}, y, 0, 17)
                            : gradient({rgb(0x61B5E2), rgb(0x93D2F2), rgb(0xBCEBFC)}, y, 0, 17);
    if (column == 1)
        return mix(middle, rgb(0xFFFFFF), 0.25);
    if (column == 3)
        return mix(middle, rgb(0x4EA0D1), 0.12);
    return middle;
}

// ---- glyphs ------------------------------------------------------------------

// The check mark by rows: the columns set.
constexpr std::array<std::array<bool, 9>, 8> CheckMark = {{
    {0, 0, 0, 0, 0, 0, 0, 0, 1},
    {0, 0, 0, 0, 0, 0, 0, 1, 1},
    {0, 0, 0, 0, 0, 0, 1, 1, 1},
    {1, 1, 0, 0, 0, 1, 1, 1, 0},
    {1, 1, 1, 0, 1, 1, 1, 0, 0},
    {0, 1, 1, 1, 1, 1, 0, 0, 0},
    {0, 0, 1, 1, 1, 0, 0, 0, 0},
    {0, 0, 0, 1, 0, 0, 0, 0, 0},
}};
// One colour for each row of the check mark, darker towards the bottom.
constexpr std::array<unsigned, 8> CheckRowsEnabled = {0x54B71D, 0x51B41B, 0x4DAF17, 0x48A913,
                                                      0x43A20F, 0x3E9C0A, 0x399606, 0x359102};
constexpr std::array<unsigned, 8> CheckRowsDisabled = {0xA8DA8C, 0xA6D98B, 0xA4D689, 0xA2D387,
                                                       0x9FD085, 0x9DCD82, 0x9AC980, 0x98C77E};
constexpr std::array<unsigned, 7> SquareRowsEnabled = {0x51B41B, 0x4EB018, 0x49AB14, 0x45A410,
                                                       0x409E0C, 0x3B9807, 0x399606};
constexpr std::array<unsigned, 7> SquareRowsDisabled = {0xA6D98B, 0xA4D689, 0xA3D487, 0xA0D186,
                                                        0x9ECE83, 0x9BCA81, 0x9AC980};
// The option dot; 0 is the key.
constexpr std::array<std::array<unsigned, 5>, 5> DotEnabled = {{
    {0, 0x87CC60, 0x5CBA28, 0x87CC60, 0},
    {0x83C85E, 0x4FB119, 0x4FB119, 0x4FB119, 0x83C85E},
    {0x50AC1D, 0x47A812, 0x47A812, 0x47A812, 0x50AC1D},
    {0x78BA54, 0x3F9D0B, 0x3F9D0B, 0x3F9D0B, 0x78BA54},
    {0, 0x73B44F, 0x409910, 0x73B44F, 0},
}};
constexpr std::array<std::array<unsigned, 5>, 5> DotDisabled = {{
    {0, 0xC3E5AF, 0xADDC93, 0xC3E5AF, 0},
    {0xC1E3AE, 0xA7D88C, 0xA7D88C, 0xA7D88C, 0xC1E3AE},
    {0xA7D58E, 0xA3D388, 0xA3D388, 0xA3D388, 0xA7D58E},
    {0xBBDCA9, 0x9FCE85, 0x9FCE85, 0x9FCE85, 0xBBDCA9},
    {0, 0xB9D9A7, 0x9FCC87, 0xB9D9A7, 0},
}};

// The left nine columns are enabled glyphs, the right nine disabled; check mark, square and dot
// lie below each other with key-coloured gaps. x = 12, y = 20 is disabled, column 3, and reads
// DotDisabled[2][1], which is 0xA3D388.
QRgb glyphPixel(int x, int y)
{
    const bool disabled = x >= 9;
    const int column = x % 9;
    if (y < 8)
        return CheckMark[y][column] ? rgb((disabled ? CheckRowsDisabled : CheckRowsEnabled)[y]) : Key;
    if (y >= 9 && y < 16 && column >= 1 && column < 8)
        return rgb((disabled ? SquareRowsDisabled : SquareRowsEnabled)[y - 9]);
    if (y >= 18 && y < 23 && column >= 2 && column < 7) {
        const unsigned dot = (disabled ? DotDisabled : DotEnabled)[y - 18][column - 2];
        return dot ? rgb(dot) : Key;
    }
    return Key;
}

// ---- option circles ----------------------------------------------------------

struct RingColours {
    QRgb sides; // where the ring meets the middle of each side
    // Where the ring crosses the 45 degree lines.
    QRgb diagonals;
};

// Takes the row within one circle. Both coordinates run from 0 to 12, so dividing by 24 spans the
// full mix: state 1 from top left to bottom right, state 2 from bottom left to top right.
QRgb circleFill(int state, int x, int y)
{
    switch (state) {
    case 1:
        return mix(rgb(0xC3EAF8), rgb(0xE1F5FD), (x + y) / 24.0);
    case 2:
        return mix(rgb(0xADE1F5), rgb(0xD4F1FD), (x + 12 - y) / 24.0);
    default:
        return rgb(0xFFFFFF);
    }
}

// Smooths the circle by testing 4 × 4 points in each pixel against an outer and an inner radius.
// At x = 0, row 6 all 16 points fall between the two, so the pixel is pure ring in the sides
// colour; at x = 6, row 6 all are inside the inner one, so it is pure fill.
QRgb circlePixel(int x, int y)
{
    const int state = y / 13;
    const int row = y % 13;
    static constexpr std::array<RingColours, 4> rings = {{
        {rgb(0x83A6D2), rgb(0xBCCFE7)},
        {rgb(0x83A6D2), rgb(0xBCCFE7)},
        {rgb(0x6489C1), rgb(0xA4BCDD)},
        {rgb(0xC1D2E8), rgb(0xDDE7F3)},
    }};
    constexpr double outer = 6.5;
    constexpr double inner = 5.6;
    constexpr int samples = 4;
    int inOuter = 0;
    int inInner = 0;
    for (int i = 0; i < samples; ++i) {
        for (int j = 0; j < samples; ++j) {
            const double dx = x + (i + 0.5) / samples - 6.5;
            const double dy = row + (j + 0.5) / samples - 6.5;
            const double distance = std::hypot(dx, dy);
            inOuter += distance <= outer;
            inInner += distance <= inner;
        }
    }
    const double outerCover = double(inOuter) / (samples * samples);
    const double ringCover = double(inOuter - inInner) / (samples * samples);
    // Four points or fewer of the 16 leave the pixel out of the circle.
    if (outerCover < 0.3)
        return Key;
    const double angle = std::atan2(row - 6.0, x - 6.0);
    // The sine term is 0 at the middle of each side and 1 on the diagonals.
    const QRgb ring = mix(rings[state].sides, rings[state].diagonals, std::abs(std::sin(2 * angle)));
    const QRgb fill = circleFill(state, x, row);
    if (ringCover == 0)
        return fill;
    // Mostly ring: its own colour; partly: shaded into the fill, and softened
    // towards the ground where it only touches the pixel.
    QRgb colour = ringCover >= 0.5 * outerCover ? ring : mix(fill, ring, ringCover / outerCover * 1.6);
    // With 5 of 16 points covered, 0.7 - 0.3125 mixes in about 39 per cent white.
    if (outerCover < 0.7)
        colour = mix(colour, rgb(0xFFFFFF), 0.7 - outerCover);
    return colour;
}

// ---- header ------------------------------------------------------------------

QRgb headerPixel(int x, int y)
{
    // The bottom row is one line across the three slices, so the gradients end at row 18.
    if (y == 19)
        return rgb(0xC0DAF2);
    const int slice = x / 3;
    const int column = x % 3;
    switch (slice) {
    case 0: {
        const QRgb ground = gradient({rgb(0xEAF5FE), rgb(0xE3F0FB), rgb(0xD3E5F6)}, y, 0, 18);
        if (column < 2)
            return ground;
        // The divider in the normal slice is strongest in rows 9 to 11 and fades into the ground
        // towards both ends.
        const int fromMiddle = std::max(0, std::abs(y - 10) - 1);
        return mix(rgb(0x7AB0D9), ground, fromMiddle / 8.0);
    }
    // The hot slice has a line down both sides, so the middle column alone carries the gradient.
    case 1:
        if (column == 1)
            return gradient({rgb(0xD3EEFE), rgb(0xC4E8FE), rgb(0xAFE1FD)}, y, 0, 18);
        return y == 0 ? rgb(0xBDE6FD) : rgb(0x5EC2FA);
    // The pressed slice is drawn as sunken: a line along the top and left, and a half-strength one
    // on the right.
    default:
        if (y == 0)
            return rgb(0x97D7FB);
        if (column == 0)
            return rgb(0x5EC2FA);
        {
            const QRgb centre = gradient({rgb(0x9FDCFF), rgb(0xB4E7FF), rgb(0xC8F2FF)}, y, 1, 18);
            return column == 1 ? centre : mix(centre, rgb(0x5EC2FA), 0.5);
        }
    }
}

} // namespace

// Each size must fit the layout its colour function assumes, such as 4 × 21 = 84 rows of button
// faces. One writer paints all five, so a build adds 2146 to pixelWrites, and eachOnce() is read
// only after the last surface.
SkinBitmaps BuildSkinBitmaps()
{
    SkinBitmaps skins;
    skins.buttonFaces = CreateSurface(7, 84);
    skins.comboParts = CreateSurface(15, 18);
    skins.glyphs = CreateSurface(18, 24);
    skins.circles = CreateSurface(13, 52);
    skins.header = CreateSurface(9, 20);

    PixelWriter writer(skins);
    writer.paint(skins.buttonFaces, buttonFacePixel);
    writer.paint(skins.comboParts, comboPixel);
    writer.paint(skins.glyphs, glyphPixel);
    writer.paint(skins.circles, circlePixel);
    writer.paint(skins.header, headerPixel);
    skins.eachPixelOnce = writer.eachOnce();
    return skins;
}

} // namespace hyt
