#pragma once

#include <QRgb>

namespace hyt {

// The flat colours the skin draws with, beside the five bitmaps.
inline constexpr QRgb BorderColour = 0xFF54A5D5;         // frames of enabled controls
inline constexpr QRgb DisabledBorderColour = 0xFFA4CFE9; // frames of disabled ones
inline constexpr QRgb PressedBoxColour = 0xFF3986C4;     // a check box's frame while pressed
inline constexpr QRgb ProgressColour = 0xFF4CD6F6;       // the filled part of a progress bar
inline constexpr QRgb SkinWhite = 0xFFFFFFFF;

inline constexpr QRgb FrameColour(bool enabled)
{
    return enabled ? BorderColour : DisabledBorderColour;
}

} // namespace hyt
