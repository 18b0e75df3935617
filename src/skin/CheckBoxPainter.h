#pragma once

#include <QRect>

class QPainter;

namespace hyt {

struct SkinBitmaps;

// How a check box or option button looks in a state (0 normal, 1 hot, 2 pressed),
// drawn into its box of cx × cy. Check value: 0 off, 1 on, 2 indeterminate
// (check boxes only); any other value draws no glyph.
//
// The check box is opaque: white, framed (#54A5D5; #3986C4 pressed; #A4CFE9
// disabled), hot and pressed fills cut from the circles, the mark centred.
// The option circle is drawn through the key colour, so its corners keep what
// lies under them. Without skins the box is white in its frame and the circle
// is not drawn.
void PaintCheckBox(QPainter &painter, const QRect &box, int state, int checkValue, bool enabled,
                   const SkinBitmaps &skins);
void PaintOptionButton(QPainter &painter, const QRect &box, int state, int checkValue, bool enabled,
                       const SkinBitmaps &skins);

} // namespace hyt
