/*
 * Draws one image per state of a push button and mixes one image over another for a fade.
 * RenderButtonFaces lays the skin art out in device pixels, then sets the pixel ratio so that text
 * and focus mark can use logical ones. BlendFace works in place on the image being shown.
 */
#include "skin/ButtonFaces.h"

#include "skin/SkinDrawing.h"
#include "skin/SkinSurface.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace hyt {

namespace {

const QColor CaptionColour(0, 0, 0);
const QColor DisabledCaptionColour(121, 138, 150); // #798A96

} // namespace

std::array<QImage, 4> RenderButtonFaces(const ButtonLook &look, const QImage &skinFaces)
{
    std::array<QImage, 4> faces;
    if (look.size.isEmpty() || skinFaces.isNull())
        return faces;
    // Rounded up so that a fractional ratio leaves no edge uncovered: 75 at 1.25 is 93.75, which
    // gives 94.
    const int width = qCeil(look.size.width() * look.pixelRatio);
    const int height = qCeil(look.size.height() * look.pixelRatio);
    const int w = look.size.width();
    const int h = look.size.height();
    for (int state = 0; state < 4; ++state) {
        QImage face = CreateSurface(width, height);
        // One failed surface empties the whole set, so a caller does not get a mix of drawn and
        // null faces.
        if (face.isNull())
            return {};
        // The faces lie one above the other in the skin image, 21 rows each, so state 2 starts at
        // row 42.
        DrawSliced(face, 0, 0, width, height, skinFaces, 0, 21 * state, 7, 21, 3, 3, 3, 3, std::nullopt,
                   look.pixelRatio);
        // Set after the slicing, which takes device sizes, and before the painter opens, so that
        // the painter's coordinates are logical.
        face.setDevicePixelRatio(look.pixelRatio);
        QPainter painter(&face);
        painter.setFont(look.font);
        painter.setPen(state == 3 ? DisabledCaptionColour : CaptionColour);
        DrawTextBox(painter, look.caption, 2, 2, w - 4, h - 4, CaptionFormat);
        if (look.focused)
            FocusBox(painter, 2, 2, w - 4, h - 4);
        // Ended before the image is stored, since copying a QImage that is still being painted on
        // makes a deep copy.
        painter.end();
        faces[size_t(state)] = face;
    }
    return faces;
}

void BlendFace(QImage &shown, const QImage &face, int alpha)
{
    if (face.isNull())
        return;
    if (shown.size() != face.size() || shown.format() != face.format()) {
        shown = face.copy();
        return;
    }
    alpha = std::clamp(alpha, 0, 255);
    if (alpha == 0)
        return;
    if (alpha == 255) {
        shown = face.copy();
        return;
    }
    const int keep = 255 - alpha;
    for (int y = 0; y < shown.height(); ++y) {
        // Both images must have 32-bit pixels. The format test above only shows that the two
        // agree, so this is up to the caller.
        auto *to = reinterpret_cast<QRgb *>(shown.scanLine(y));
        const auto *from = reinterpret_cast<const QRgb *>(face.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = from[x];
            const QRgb b = to[x];
            // Adding 127 rounds to the nearest value: 101 over 100 at alpha 128 is 25628 / 255,
            // about 100.5, and gives 101 instead of 100.
            const auto mix = [alpha, keep](int over, int under) { return (over * alpha + under * keep + 127) / 255; };
            // qRgb makes the pixel opaque, whatever alpha the two images had.
            to[x] = qRgb(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)));
        }
    }
}

} // namespace hyt
