#pragma once

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QRect>
#include <QString>

#include <optional>

class QPainter;

namespace hyt {

// The drawing operations every skinned control is drawn with. Boxes are given as
// (x, y, width, height) and cover x to x + width and y to y + height, the far
// edges exclusive. Surfaces are QImages of 32 bits (see CreateSurface); drawing
// into a null image, or from one, does nothing.
//
// Stretching is nearest-neighbour with one fixed mapping: destination pixel i of
// a piece n pixels long, stretched from a source piece m long, reads source pixel
// (2·i + 1)·m / (2·n), integer division — the source pixel under the centre of
// the destination pixel. Equal lengths copy pixel for pixel.

// Nine-slice: the four corners copied, the four edges stretched along their
// length, the centre stretched both ways, each only where its margins are above
// 0; with all margins 0 the whole source is stretched once. Without a key the
// result replaces the destination box; with one, key pixels keep the destination.
// Returns whether it drew (false for an empty box or source).
//
// On a surface, margins are source pixels; scale enlarges them on the destination
// (round(margin × scale)) for device-pixel surfaces of HiDPI screens. On a
// painter, the box and margins are logical; the piece is made at the device's
// pixel ratio, so a skin pixel stays a logical pixel and edges stay crisp.
bool DrawSliced(QImage &destination, int x, int y, int width, int height, const QImage &source, int sourceX,
                int sourceY, int sourceWidth, int sourceHeight, int left, int top, int right, int bottom,
                std::optional<QRgb> key = std::nullopt, qreal scale = 1);
bool DrawSliced(QPainter &destination, const QRect &box, const QImage &source, const QRect &sourceBox,
                const QMargins &margins, std::optional<QRgb> key = std::nullopt);

// Copies the source box to (x, y), except the pixels whose colour is the key:
// there the destination stays. A piece without key pixels is a plain copy.
void BlitTransparent(QImage &destination, int x, int y, int width, int height, const QImage &source, int sourceX,
                     int sourceY, QRgb key);
// The same onto a painter at a logical place: a skin pixel covers one logical pixel.
void BlitTransparent(QPainter &destination, int x, int y, const QImage &source, const QRect &sourceBox, QRgb key);

// A solid box.
void FillBox(QPainter &painter, int x, int y, int width, int height, const QColor &colour);
// A one-pixel line just inside the box's edges.
void FrameBox(QPainter &painter, int x, int y, int width, int height, const QColor &colour);
// The focus mark: the pixels of the box's edge line inverted in a checker that
// starts with its top-left pixel; drawing it twice takes it away again.
void FocusBox(QPainter &painter, int x, int y, int width, int height);

// Text layout flags, numbered as the classic text-drawing call numbers them.
enum TextFormat : unsigned {
    TextLeft = 0x0,
    TextCentre = 0x1,
    TextRight = 0x2,
    TextVCentre = 0x4,
    TextBottom = 0x8,
    TextWordBreak = 0x10,
    TextSingleLine = 0x20,
    TextNoPrefix = 0x800,
    TextEndEllipsis = 0x8000,
};
// The caption format of buttons and header items: one line, centred both ways,
// cut with an ellipsis.
inline constexpr unsigned CaptionFormat = TextCentre | TextVCentre | TextSingleLine | TextEndEllipsis;

// Draws text in the painter's font and pen colour inside the box, clipped to it.
// Unless TextNoPrefix is given, "&" underlines the character after it and "&&"
// shows one ampersand.
void DrawTextBox(QPainter &painter, const QString &text, int x, int y, int width, int height, unsigned format);

} // namespace hyt
