#pragma once

#include "widgets/WidgetFilter.h"

namespace hyt {

// Keeps a top-level window out of the taskbar. On the X11 desktops a tool
// window still gets a button unless its _NET_WM_STATE names
// _NET_WM_STATE_SKIP_TASKBAR before it is mapped; this filter writes that
// state (and _NET_WM_STATE_SKIP_PAGER) each time the window is about to be
// shown. Elsewhere the window's flags already suffice and it does nothing.
class NoTaskbarButton : public WidgetFilter<NoTaskbarButton> {
public:
    explicit NoTaskbarButton(QWidget *window) : WidgetFilter(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void skipTaskbar(QWidget *window);
};

} // namespace hyt
