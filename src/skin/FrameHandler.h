#pragma once

#include "skin/SkinHandler.h"

namespace hyt {

// The flat one-pixel frame that replaces a sunken edge, on every class of
// widget: drawn through the style only, so it owns no group. The frame line is
// #54A5D5 (#A4CFE9 disabled); the rest of the edge, ring by ring, takes the
// control's background colour. The rings are the edge's width: for a list the
// scroll bars lie inside the edge and are not counted.
//
// Sunken edges on Qt: line edits with a frame, frames of a sunken panel shape
// (list and tree views, text areas, sunken boxes), spin boxes and the date
// box, which keeps the base style's button inside two rings. Combo boxes get
// theirs from the combo family.
class FrameHandler : public SkinHandler {
public:
    bool drawPrimitive(QStyle::PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget, const SkinStyle &style) const override;
    bool drawControl(QStyle::ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget, const SkinStyle &style) const override;
    bool drawComplexControl(QStyle::ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget, const SkinStyle &style) const override;

    // The frame and rings l = 1 … edge, each l pixels in from the box's sides.
    static void drawFlatEdge(QPainter &painter, const QRect &box, int edge, bool enabled, const QColor &background);

private:
    static bool drawDateBox(const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget,
                            const SkinStyle &style);
};

} // namespace hyt
