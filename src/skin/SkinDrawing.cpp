/*
 * Draws skin pieces, boxes, focus marks and captions, either straight into an image or through a
 * painter. Both nine-slice overloads first compose the whole piece in a scratch image. The image
 * version then copies it, or lets BlitTransparent leave out the key, while the painter version
 * turns key pixels transparent and hands the result to drawImage. Nearest-neighbour stretching
 * matters here: it mixes no colours, so a key pixel still equals the key after stretching. Nothing
 * is kept between calls.
 */
#include "skin/SkinDrawing.h"

#include "skin/SkinSurface.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <vector>

namespace hyt {

namespace {

// The formats whose scan lines can be written as QRgb directly. The premultiplied one belongs here
// because the pixels written are opaque, and at alpha 255 premultiplied and plain values are the
// same.
bool writable32(const QImage &image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied;
}

// A position outside the image gives the nearest edge pixel, so a source box hanging over the edge
// repeats the border. The image must not be empty, as clamp needs an upper bound of at least 0.
QRgb sourcePixel(const QImage &source, int x, int y)
{
    return source.pixel(std::clamp(x, 0, source.width() - 1), std::clamp(y, 0, source.height() - 1));
}

// Stretches the source piece onto the target piece of a 32-bit surface, by the
// mapping written in the header.
void stretch(QImage &target, const QRect &to, const QImage &source, const QRect &from)
{
    // Margins wider than the box or the source leave pieces of zero or negative size. They are
    // dropped here, so sliced need not check each one, and the divisions below never divide by
    // zero.
    if (to.width() <= 0 || to.height() <= 0 || from.width() <= 0 || from.height() <= 0)
        return;
    // Only the visible part is written, but the mapping still counts from the unclipped left and
    // top edges, so clipping does not shift the picture.
    const QRect inside = to & target.rect();
    if (inside.isEmpty())
        return;
    std::vector<QRgb> row(size_t(from.width()));
    std::vector<int> columnOf(size_t(inside.width()));
    // The columns are worked out once, being the same for every row. Three source pixels on eight
    // give 0, 0, 0, 1, 1, 2, 2, 2: for n = 3, 7 · 3 / 16 = 1. The last, n = 7, gives 15 · 3 / 16 =
    // 2, so the index stays inside row.
    for (int i = 0; i < inside.width(); ++i) {
        const qint64 n = inside.left() + i - to.left();
        columnOf[size_t(i)] = int((2 * n + 1) * from.width() / (2 * qint64(to.width())));
    }
    for (int j = inside.top(); j <= inside.bottom(); ++j) {
        const qint64 n = j - to.top();
        const int sourceY = from.top() + int((2 * n + 1) * from.height() / (2 * qint64(to.height())));
        // Each source pixel is fetched once per line and given full alpha; widening then only
        // repeats entries of row.
        for (int i = 0; i < from.width(); ++i)
            row[size_t(i)] = sourcePixel(source, from.left() + i, sourceY) | 0xFF000000u;
        auto *line = reinterpret_cast<QRgb *>(target.scanLine(j));
        for (int i = 0; i < inside.width(); ++i)
            line[inside.left() + i] = row[size_t(columnOf[size_t(i)])];
    }
}

// The nine pieces into a surface of the destination's size.
QImage sliced(int width, int height, const QImage &source, const QRect &from, int left, int top, int right,
              int bottom, qreal scale)
{
    // A surface that could not be made comes back null, which both DrawSliced overloads report as
    // false.
    QImage scratch = CreateSurface(width, height);
    if (scratch.isNull())
        return scratch;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::max(right, 0);
    bottom = std::max(bottom, 0);
    const int sx = from.x();
    const int sy = from.y();
    const int sw = from.width();
    const int sh = from.height();
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        stretch(scratch, scratch.rect(), source, from);
        return scratch;
    }
    // Only the destination side is scaled. A margin of 3 at scale 1.5 becomes qRound(4.5) = 5, so
    // a button face 7 wide drawn 30 wide has 5 + 20 + 5 columns, the middle 20 all read from
    // source column 3.
    const int l = qRound(left * scale);
    const int t = qRound(top * scale);
    const int r = qRound(right * scale);
    const int b = qRound(bottom * scale);
    const int w = width;
    const int h = height;
    // Corners come first, then edges, then the centre. In a box too small for its margins the
    // right and bottom corners overwrite the left and top ones, and the pieces left without room
    // are dropped by stretch.
    if (left > 0 && top > 0)
        stretch(scratch, {0, 0, l, t}, source, {sx, sy, left, top});
    if (right > 0 && top > 0)
        stretch(scratch, {w - r, 0, r, t}, source, {sx + sw - right, sy, right, top});
    if (left > 0 && bottom > 0)
        stretch(scratch, {0, h - b, l, b}, source, {sx, sy + sh - bottom, left, bottom});
    if (right > 0 && bottom > 0)
        stretch(scratch, {w - r, h - b, r, b}, source, {sx + sw - right, sy + sh - bottom, right, bottom});
    if (left > 0)
        stretch(scratch, {0, t, l, h - t - b}, source, {sx, sy + top, left, sh - top - bottom});
    if (right > 0)
        stretch(scratch, {w - r, t, r, h - t - b}, source, {sx + sw - right, sy + top, right, sh - top - bottom});
    if (top > 0)
        stretch(scratch, {l, 0, w - l - r, t}, source, {sx + left, sy, sw - left - right, top});
    if (bottom > 0)
        stretch(scratch, {l, h - b, w - l - r, b}, source, {sx + left, sy + sh - bottom, sw - left - right, bottom});
    // Drawn whatever the margins: on a side without one the centre reaches the edge of the box.
    stretch(scratch, {l, t, w - l - r, h - t - b}, source, {sx + left, sy + top, sw - left - right, sh - top - bottom});
    return scratch;
}

// Expects a 32-bit piece, as sliced makes, because its scan lines are read as QRgb. Piece
// coordinates are i - x and j - y: with x = -2, destination column 0 takes piece column 2.
void copyOpaque(QImage &destination, int x, int y, const QImage &piece)
{
    const QRect inside = QRect(x, y, piece.width(), piece.height()) & destination.rect();
    for (int j = inside.top(); j <= inside.bottom(); ++j) {
        const auto *from = reinterpret_cast<const QRgb *>(piece.constScanLine(j - y));
        for (int i = inside.left(); i <= inside.right(); ++i) {
            if (writable32(destination))
                reinterpret_cast<QRgb *>(destination.scanLine(j))[i] = from[i - x];
            else
                destination.setPixel(i, j, from[i - x]);
        }
    }
}

// The piece with its key pixels made transparent, for drawing through a painter.
QImage keyedOut(const QImage &piece, QRgb key)
{
    // Premultiplied, so that the value 0 is a fully transparent pixel. Opaque pixels keep their
    // colour in this format and can still be compared with the key by their lower 24 bits.
    QImage keyed = piece.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb match = key & 0x00FFFFFFu;
    for (int j = 0; j < keyed.height(); ++j) {
        auto *line = reinterpret_cast<QRgb *>(keyed.scanLine(j));
        for (int i = 0; i < keyed.width(); ++i) {
            if ((line[i] & 0x00FFFFFFu) == match)
                line[i] = 0;
        }
    }
    return keyed;
}

} // namespace

bool DrawSliced(QImage &destination, int x, int y, int width, int height, const QImage &source, int sourceX,
                int sourceY, int sourceWidth, int sourceHeight, int left, int top, int right, int bottom,
                std::optional<QRgb> key, qreal scale)
{
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0 || source.isNull() ||
        destination.isNull())
        return false;
    const QImage scratch = sliced(width, height, source, {sourceX, sourceY, sourceWidth, sourceHeight}, left, top,
                                  right, bottom, scale);
    if (scratch.isNull())
        return false;
    if (key)
        BlitTransparent(destination, x, y, width, height, scratch, 0, 0, *key);
    else
        copyOpaque(destination, x, y, scratch);
    return true;
}

bool DrawSliced(QPainter &destination, const QRect &box, const QImage &source, const QRect &sourceBox,
                const QMargins &margins, std::optional<QRgb> key)
{
    if (box.isEmpty() || sourceBox.isEmpty() || source.isNull() || !destination.device())
        return false;
    // The size is rounded up so that a fraction leaves no gap: 21 logical pixels at ratio 1.25 are
    // 26.25 and become 27. The ratio is also the scale, so the margins grow with the box.
    const qreal ratio = destination.device()->devicePixelRatioF();
    QImage scratch = sliced(qCeil(box.width() * ratio), qCeil(box.height() * ratio), source, sourceBox,
                            margins.left(), margins.top(), margins.right(), margins.bottom(), ratio);
    if (scratch.isNull())
        return false;
    if (key)
        scratch = keyedOut(scratch, *key);
    // Without this the painter would take each image pixel for a logical one and draw the piece
    // enlarged by the ratio.
    scratch.setDevicePixelRatio(ratio);
    destination.drawImage(box.topLeft(), scratch);
    return true;
}

void BlitTransparent(QImage &destination, int x, int y, int width, int height, const QImage &source, int sourceX,
                     int sourceY, QRgb key)
{
    if (destination.isNull() || source.isNull())
        return;
    // Alpha takes no part in the comparison, so a key matches with or without its alpha byte.
    // Pixels that are written get full alpha.
    const QRgb match = key & 0x00FFFFFFu;
    const QRect inside = QRect(x, y, width, height) & destination.rect();
    for (int j = inside.top(); j <= inside.bottom(); ++j) {
        for (int i = inside.left(); i <= inside.right(); ++i) {
            const QRgb pixel = sourcePixel(source, sourceX + i - x, sourceY + j - y);
            if ((pixel & 0x00FFFFFFu) != match)
                destination.setPixel(i, j, pixel | 0xFF000000u);
        }
    }
}

void BlitTransparent(QPainter &destination, int x, int y, const QImage &source, const QRect &sourceBox, QRgb key)
{
    if (source.isNull() || sourceBox.isEmpty())
        return;
    // Copying the box out first means that only this piece is converted and searched, not the
    // whole sheet.
    destination.drawImage(QPoint(x, y), keyedOut(source.copy(sourceBox), key));
}

void FillBox(QPainter &painter, int x, int y, int width, int height, const QColor &colour)
{
    if (width > 0 && height > 0)
        painter.fillRect(QRect(x, y, width, height), colour);
}

void FrameBox(QPainter &painter, int x, int y, int width, int height, const QColor &colour)
{
    if (width <= 0 || height <= 0)
        return;
    // The lines share the corner pixels, and in a box one pixel high or wide opposite lines
    // coincide; an opaque colour does not show this.
    painter.fillRect(QRect(x, y, width, 1), colour);
    painter.fillRect(QRect(x, y + height - 1, width, 1), colour);
    painter.fillRect(QRect(x, y, 1, height), colour);
    painter.fillRect(QRect(x + width - 1, y, 1, height), colour);
}

void FocusBox(QPainter &painter, int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    painter.save();
    // Xor with white inverts what lies below and a second xor restores it, so a pixel touched
    // twice in one call would vanish from the mark.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // A checker over the edge line: each edge pixel once, every other one inverted.
    const auto dot = [&](int px, int py) {
        if ((px - x + py - y) % 2 == 0)
            painter.fillRect(QRect(px, py, 1, 1), Qt::white);
    };
    // The rows take the corners, the columns start one pixel further in, and the size checks skip
    // a second line that would fall on the first. A 4 × 3 box at (0, 0) inverts (0,0), (2,0),
    // (0,2), (2,2) and (3,1).
    for (int i = x; i < x + width; ++i) {
        dot(i, y);
        if (height > 1)
            dot(i, y + height - 1);
    }
    for (int j = y + 1; j < y + height - 1; ++j) {
        dot(x, j);
        if (width > 1)
            dot(x + width - 1, j);
    }
    painter.restore();
}

void DrawTextBox(QPainter &painter, const QString &text, int x, int y, int width, int height, unsigned format)
{
    if (width <= 0 || height <= 0 || text.isEmpty())
        return;
    int flags = 0;
    // Where bits conflict, centring wins over right or bottom, and a single line over word
    // breaking. CaptionFormat, 0x8025, gives AlignHCenter, AlignVCenter and TextSingleLine, and
    // TextShowMnemonic as TextNoPrefix is absent.
    flags |= (format & TextCentre) ? Qt::AlignHCenter : (format & TextRight) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (format & TextVCentre) ? Qt::AlignVCenter : (format & TextBottom) ? Qt::AlignBottom : Qt::AlignTop;
    if (format & TextSingleLine)
        flags |= Qt::TextSingleLine;
    else if (format & TextWordBreak)
        flags |= Qt::TextWordWrap;
    // Measuring, cutting and drawing must share this flag, or an ampersand would count in one and
    // be hidden in another.
    const int mnemonic = (format & TextNoPrefix) ? 0 : Qt::TextShowMnemonic;
    flags |= mnemonic;
    QString shown = text;
    // An accelerator's mark takes no room: a caption that fits without it is not cut.
    if ((format & TextEndEllipsis) && painter.fontMetrics().size(Qt::TextSingleLine | mnemonic, text).width() > width)
        shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, width, mnemonic);
    painter.drawText(QRect(x, y, width, height), flags, shown);
}

} // namespace hyt
