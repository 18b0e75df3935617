#pragma once

class QWidget;

namespace hyt {

// Keeps a window's controls in proportion when it is resized. SaveLayout()
// writes each control's place and size, in twips (15 to a pixel), into its
// dynamic property "Tag" as "left   top   width   height   " (each number
// followed by three blanks) and records the window's inner size as the base.
// ApplyLayout() scales every control from that record, never from its current
// place, so resizing never accumulates rounding.
//
// The controls are the window's descendants that carry a design name: a
// non-empty objectName that does not start with "qt_" (Qt's own inner widgets
// of lists and scroll areas are left alone). A control without a "Tag" record
// is not moved.
class ProportionalLayout {
public:
    static constexpr int kTwipsPerPixel = 15;

    static void SaveLayout(QWidget *window);
    static void ApplyLayout(QWidget *window);

    // The base size in twips recorded by the last SaveLayout().
    static int LayoutBaseWidth();
    static int LayoutBaseHeight();
};

} // namespace hyt
