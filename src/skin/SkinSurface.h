#pragma once

#include <QImage>
#include <QRgb>

namespace hyt {

// Pixels of this colour are transparent wherever a piece is drawn through the key.
inline constexpr QRgb KeyColour = 0xFFFF00FF;

// A surface is an opaque 32-bit image (QImage::Format_RGB32). Returns a null image
// when the size is empty or the memory cannot be had; drawing into a null image
// does nothing. The pixels start black.
QImage CreateSurface(int width, int height);

} // namespace hyt
