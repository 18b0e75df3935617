#pragma once

#include "widgets/WidgetFilter.h"

namespace hyt {

// Paints a window once when the desktop first shows it. Qt's widgets ask to
// be painted as they are shown, by requests it takes only after the desktop's
// first expose has painted the window already; on X11 the whole window is then
// painted a second time in the same turn. This filter takes those requests just
// before each expose, so that the expose's paint covers them.
class OnePaintWhenShown : public WidgetFilter<OnePaintWhenShown> {
public:
    explicit OnePaintWhenShown(QWidget *window) : WidgetFilter(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace hyt
