/*
 * Picks out Show events of top-level windows that have no entry yet and attaches dialogs, and
 * popups whose parent is attached, before the window itself handles the event.
 */
#include "skin/SkinShowWatcher.h"

#include "skin/SkinEngine.h"

#include <QDialog>
#include <QEvent>
#include <QWidget>

namespace hyt {

bool SkinShowWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    // A window shown a second time already has its entry and is passed over; while no window is
    // skinned, nothing is attached.
    if (!window->isWindow() || m_engine.windowCount() <= 0 || SkinEngine::stateOf(window))
        return false;
    const bool dialog = qobject_cast<QDialog *>(window) != nullptr;
    const bool attachedPopup = window->windowType() == Qt::Popup && window->parentWidget() &&
                               SkinEngine::stateOf(window->parentWidget());
    if (dialog || attachedPopup)
        m_engine.attach(window);
    return false;
}

} // namespace hyt
