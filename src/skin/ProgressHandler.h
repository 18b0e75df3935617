#pragma once

#include "skin/SkinHandler.h"

namespace hyt {

// Progress bars: a white bar in a one-pixel #54A5D5 frame inside a two-pixel
// edge, filled flat in #4CD6F6 by the fraction of the way from the minimum to
// the maximum (the position on a scale of 30,000, in single precision): from
// the left, or from the bottom when vertical. No text, no chunks.
class ProgressHandler : public SkinHandler {
public:
    bool owns(SkinClassGroup group) const override;
    bool drawControl(QStyle::ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget, const SkinStyle &style) const override;

    static constexpr int Scale = 30000;
    static constexpr int Edge = 2;
};

} // namespace hyt
