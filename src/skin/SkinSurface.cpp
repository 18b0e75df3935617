/*
 * Turns away empty sizes first, then blackens the pixels, because QImage leaves a new image's
 * memory uninitialised.
 */
#include "skin/SkinSurface.h"

namespace hyt {

QImage CreateSurface(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    QImage surface(width, height, QImage::Format_RGB32);
    if (!surface.isNull())
        surface.fill(0xFF000000);
    return surface;
}

} // namespace hyt
