#pragma once

class QWidget;

namespace hyt {

// The skin's entry for the windows: a window's load handler calls SkinWindow
// once with itself, and the window and everything in it take the skin's look.
// Builds the skin bitmaps on the first call, and on the first call after the
// last skinned widget went; returns what AttachSkin returns.
int SkinWindow(QWidget *window);

// 1 when this call attached the widget (with its descendants); 0 for no widget
// or one already attached.
int AttachSkin(QWidget *widget);
// 1 when this call detached the widget (with its descendants); 0 for no widget
// or one not attached.
int DetachSkin(QWidget *widget);

// Widgets attached and not yet detached or destroyed.
int SkinnedWindowCount();
// Whether the five skin bitmaps exist.
bool SkinsBuilt();

} // namespace hyt
