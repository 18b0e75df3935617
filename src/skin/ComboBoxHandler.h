#pragma once

#include "skin/SkinHandler.h"

class QComboBox;

namespace hyt {

// Combo boxes and the combo's drop-down list. The date box, which Qt draws as
// a combo box too, is no combo: it keeps its own button (FrameHandler). The field is white in a flat frame (#54A5D5, #A4CFE9
// disabled); the drop-down button is the zone v + 1 wide at the right end
// inside the frame (v the base style's scroll bar width): white in state 0,
// the hot or pressed face from the combo parts in 1 and 2, with the arrow.
//
// A combo box's OLDSTATE follows the mouse over the button (over the whole
// control when it is not editable): 1, or 2 with the left button held; a press
// there → 2; a release → 1 over the control, else 0; leave, move and resize
// → 0. While the list is open the button is pressed whatever the mouse does.
// Moves over the text part of an editable combo reach its line edit, not the
// combo, and give 0 as the combo's own moves outside the button do; a press
// there leaves the button as it is. The combo hears no leave while its list is
// open, so when the list closes the state is taken again from the mouse's
// place.
//
// The drop-down list paints itself, then gets the flat frame and a white ring;
// its edge is two pixels wide, so that the ring is not under its rows.
class ComboBoxHandler : public SkinHandler {
public:
    bool owns(SkinClassGroup group) const override;
    void attach(QWidget &widget, SkinState &state) override;
    void detach(QWidget &widget, SkinState &state) override;
    bool event(QWidget &widget, QEvent &event, SkinState &state) override;

    bool drawComplexControl(QStyle::ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget, const SkinStyle &style) const override;
    std::optional<int> pixelMetric(QStyle::PixelMetric metric, const QStyleOption *option, const QWidget *widget,
                                   const SkinStyle &style) const override;
    std::optional<QRect> subControlRect(QStyle::ComplexControl control, const QStyleOptionComplex *option,
                                        QStyle::SubControl subControl, const QWidget *widget,
                                        const SkinStyle &style) const override;

    // Records the button's state and asks for the redraw; an open list makes
    // it 2. Returns 1 when it did, 0 when the widget is not an attached combo
    // box, or already shows the state and the call is not forced.
    static int paintButton(QComboBox &combo, int state, bool forced);

private:
    static bool comboEvent(QComboBox &combo, QEvent &event, SkinState &state);
    static bool listEvent(QWidget &list, QEvent &event, SkinState &state);
};

} // namespace hyt
