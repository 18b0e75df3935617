#include "widgets/OwnedWindows.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace hyt {

namespace {

// Qt maps a window again in the state it was hidden in: one the desktop had
// minimised would come back minimised.
void showNormally(QWidget *window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
}

} // namespace

OwnedWindows::OwnedWindows(QWidget *owner)
    : QObject(owner)
    , m_owner(owner)
{
    owner->installEventFilter(this);
}

void OwnedWindows::follow(QWidget *window)
{
    m_windows.removeAll(nullptr);
    if (window && !m_windows.contains(window))
        m_windows << window;
}

void OwnedWindows::bringUp(QWidget *window)
{
    showNormally(window);
    window->raise();
    window->activateWindow();
}

bool OwnedWindows::eventFilter(QObject *, QEvent *event)
{
    // Spontaneous ones only tell what the desktop did to the owner while it stays open.
    if (event->type() == QEvent::Hide && !event->spontaneous())
        hideWithOwner();
    else if (event->type() == QEvent::Show && !event->spontaneous())
        // Once the owner has asked to be mapped: a window manager stacks what is mapped later above it.
        QMetaObject::invokeMethod(this, &OwnedWindows::showWithOwner, Qt::QueuedConnection);
    return false;
}

void OwnedWindows::hideWithOwner()
{
    for (const QPointer<QWidget> &window : std::as_const(m_windows)) {
        if (window && window->isVisible()) {
            m_hiddenWithOwner << window;
            window->hide();
        }
    }
}

void OwnedWindows::showWithOwner()
{
    if (!m_owner->isVisible())
        return;
    const QList<QPointer<QWidget>> hidden = std::exchange(m_hiddenWithOwner, {});
    for (const QPointer<QWidget> &window : hidden) {
        if (window)
            showNormally(window);
    }
}

} // namespace hyt
