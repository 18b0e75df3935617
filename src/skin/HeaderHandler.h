#pragma once

#include "skin/SkinHandler.h"

class QHeaderView;

namespace hyt {

// Column headers (horizontal header views). The header's paint is the skin's:
// the background column stretched over it all, then each shown section sliced
// normal, hot or pressed, its text centred on one line in black, cut with an
// ellipsis; no sort marks, no icons.
//
// HMINDEX follows the section under the mouse while no button is held (the
// section left goes back to normal, the new one turns hot); a left press
// sets HDINDEX and shows that section pressed, as does every move back onto it
// while the button is held; the release clears HDINDEX and shows the section
// normal when the mouse is over the header, else hot; the leave clears both
// and shows the section under the mouse normal. The hit section of x is the
// first whose left ≤ x ≤ right.
//
// Each section shows the look it was last given, not one worked out from
// HDINDEX and HMINDEX at every paint: after a release over the header the
// section is normal while HMINDEX still names it.
class HeaderHandler : public SkinHandler {
public:
    bool owns(SkinClassGroup group) const override;
    void attach(QWidget &widget, SkinState &state) override;
    void detach(QWidget &widget, SkinState &state) override;

    // Gives one section a look (0 normal, 1 hot, 2 pressed) and redraws it;
    // below 0 does nothing.
    static void paintHeaderItem(QHeaderView &header, int index, int look);
    // The look a section shows now.
    static int itemLook(const QHeaderView &header, int index);
    // The section of x in the header's viewport, or -1.
    static int hitItem(const QHeaderView &header, int x);
};

} // namespace hyt
