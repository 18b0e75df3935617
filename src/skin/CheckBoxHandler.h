#pragma once

#include "skin/SkinHandler.h"

namespace hyt {

// Check boxes and option buttons keep their own behaviour and caption; the skin
// draws its box (white, framed, a green mark) or circle (shaded, a green dot)
// in place of the standard one, in the state OLDSTATE records: 0 normal, 1 hot,
// 2 pressed. The box is cx × cy, the style's indicator size (13 × 13 at 96 dpi),
// at x 0, centred in the control's height (halves to the even pixel).
//
// The state moves with the mouse and the space key: moves → 1, or 2 with the
// left button held (every move redraws); press or space down → 2; leave,
// release or space up → 0; an option button's focus change redraws it in 0.
// After any left release the engine refreshes every attached box under the same
// parent in state 0, so the option that lost its dot is redrawn as well.
//
// A paint draws the recorded state and leaves it as it is: on Qt every redraw
// is a paint, and resetting the state there would undo each hover and press.
class CheckBoxHandler : public SkinHandler {
public:
    bool owns(SkinClassGroup group) const override;
    void attach(QWidget &widget, SkinState &state) override;
    void detach(QWidget &widget, SkinState &state) override;
    bool event(QWidget &widget, QEvent &event, SkinState &state) override;
    void refresh(QWidget &widget, SkinState &state) override;

    bool drawPrimitive(QStyle::PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget, const SkinStyle &style) const override;
    bool drawControl(QStyle::ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget, const SkinStyle &style) const override;
    std::optional<int> pixelMetric(QStyle::PixelMetric metric, const QStyleOption *option, const QWidget *widget,
                                   const SkinStyle &style) const override;
    std::optional<QRect> subElementRect(QStyle::SubElement element, const QStyleOption *option,
                                        const QWidget *widget, const SkinStyle &style) const override;

    // Records the state to draw and asks for the redraw: 1 when it did, 0 when
    // the widget is not an attached box, or already shows the state and the
    // call is not forced.
    static int paintBox(QWidget &widget, int state, bool forced);
};

} // namespace hyt
