/*
 * Paints one check box or option button from its arguments alone, keeping nothing between calls.
 * Each function lays the body first, in the colours or bitmap piece that the state and the enabled
 * flag choose, and the glyph last, so the mark sits on top. A disabled control ignores the state.
 */
#include "skin/CheckBoxPainter.h"

#include "skin/HalfToEven.h"
#include "skin/SkinBitmaps.h"
#include "skin/SkinColours.h"
#include "skin/SkinDrawing.h"
#include "skin/SkinSurface.h"

#include <QMargins>
#include <QPainter>

namespace hyt {

namespace {

// The pale glyph of each pair lies nine pixels to the right of the normal one, at the same size,
// so both centre alike.
constexpr QRect CheckMark{0, 0, 9, 8};
constexpr QRect PaleCheckMark{9, 0, 9, 8};
constexpr QRect Square{1, 9, 7, 7};
constexpr QRect PaleSquare{10, 9, 7, 7};
constexpr QRect Dot{2, 18, 5, 5};
constexpr QRect PaleDot{11, 18, 5, 5};
// The fills are strips from inside the second and third circles: row 17 is 13 + 4, row 30 is 26 +
// 4.
constexpr QRect HotFill{1, 17, 11, 5};
constexpr QRect PressedFill{1, 30, 11, 5};
constexpr int CircleSize = 13;
constexpr int DisabledCircle = 3;

// A glyph of w × h centred in the box.
void putCentred(QPainter &painter, const QRect &box, const QImage &glyphs, const QRect &piece)
{
    // A 9 × 8 mark in a 13 × 13 box goes 2 across (half of 4) and 2 down (half of 5 is 2.5, taken
    // to the even 2).
    BlitTransparent(painter, box.x() + HalfToEven(box.width() - piece.width()),
                    box.y() + HalfToEven(box.height() - piece.height()), glyphs, piece, KeyColour);
}

} // namespace

void PaintCheckBox(QPainter &painter, const QRect &box, int state, int checkValue, bool enabled,
                   const SkinBitmaps &skins)
{
    const int x = box.x();
    const int y = box.y();
    const int cx = box.width();
    const int cy = box.height();
    FillBox(painter, x, y, cx, cy, QColor::fromRgb(SkinWhite));
    if (enabled) {
        FrameBox(painter, x, y, cx, cy, QColor::fromRgb(state == 2 ? PressedBoxColour : BorderColour));
        const QRect inside(x + 1, y + 1, cx - 2, cy - 2);
        if (state == 1)
            DrawSliced(painter, inside, skins.circles, HotFill, QMargins());
        else if (state == 2)
            DrawSliced(painter, inside, skins.circles, PressedFill, QMargins());
        if (checkValue == 1)
            putCentred(painter, box, skins.glyphs, CheckMark);
    } else {
        FrameBox(painter, x, y, cx, cy, QColor::fromRgb(DisabledBorderColour));
        if (checkValue == 1)
            putCentred(painter, box, skins.glyphs, PaleCheckMark);
    }
    if (checkValue == 2)
        putCentred(painter, box, skins.glyphs, enabled ? Square : PaleSquare);
}

void PaintOptionButton(QPainter &painter, const QRect &box, int state, int checkValue, bool enabled,
                       const SkinBitmaps &skins)
{
    // A state outside 0 to 2 gives -1 and no circle, though the dot is still drawn.
    const int circle = !enabled ? DisabledCircle : (state >= 0 && state <= 2) ? state : -1;
    if (circle >= 0) {
        DrawSliced(painter, box, skins.circles, QRect(0, circle * CircleSize, CircleSize, CircleSize),
                   QMargins(5, 5, 5, 5), KeyColour);
    }
    if (checkValue == 1)
        putCentred(painter, box, skins.glyphs, enabled ? Dot : PaleDot);
}

} // namespace hyt
