#include "widgets/OnePaintWhenShown.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace hyt {

bool OnePaintWhenShown::eventFilter(QObject *watched, QEvent *event)
{
    // The window's own handle exists once it is about to be shown.
    if (watched == widget() && event->type() == QEvent::Show) {
        if (QWindow *handle = widget()->windowHandle())
            handle->installEventFilter(this);
    } else if (watched != widget() && event->type() == QEvent::Expose) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    }
    return false;
}

} // namespace hyt
