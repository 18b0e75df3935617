#include "widgets/OnePaintWhenShown.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace hyt {

void OnePaintWhenShown::attach(QWidget *window)
{
    if (window)
        new OnePaintWhenShown(window);
}

OnePaintWhenShown::OnePaintWhenShown(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

bool OnePaintWhenShown::eventFilter(QObject *watched, QEvent *event)
{
    // The window's own handle exists once it is about to be shown.
    if (watched == m_window && event->type() == QEvent::Show) {
        if (QWindow *handle = m_window->windowHandle())
            handle->installEventFilter(this);
    } else if (watched != m_window && event->type() == QEvent::Expose) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    }
    return false;
}

} // namespace hyt
