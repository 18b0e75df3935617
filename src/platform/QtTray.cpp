/*
 * Translates tray icon events into mouse() signals carrying a message code and the cursor
 * position. Clicks arrive through onActivated(); hovering is polled by a timer that compares the
 * cursor with the icon's rectangle while watchHover() is on. If that rectangle is unknown, the
 * next click is reported as a hover instead.
 */
#include "platform/QtTray.h"

#include <QCursor>
#include <QTimer>

namespace hyt {

QtTray::QtTray(QObject *parent)
    : Tray(parent)
    , m_icon(new QSystemTrayIcon(this))
    , m_hoverTimer(new QTimer(this))
{
    m_hoverTimer->setInterval(kHoverIntervalMs);
    connect(m_hoverTimer, &QTimer::timeout, this, &QtTray::checkHover);
    connect(m_icon, &QSystemTrayIcon::activated, this, &QtTray::onActivated);
}

QtTray::~QtTray() = default;

bool QtTray::add(const QIcon &icon)
{
    m_icon->setIcon(icon);
    m_icon->show();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtTray::setTip(const QString &tip)
{
    m_icon->setToolTip(tip);
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtTray::setIcon(const QIcon &icon)
{
    m_icon->setIcon(icon);
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtTray::remove()
{
    m_icon->hide();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTray::watchHover(bool on)
{
    m_clickStandsForHover = on;
    if (on)
        m_hoverTimer->start();
    else
        m_hoverTimer->stop();
}

void QtTray::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick:   // two clicks, each of which restores
        if (m_clickStandsForHover && !geometryKnown()) {
            // Used up by one click: with the place unknown, the first click sends kMouseMove and
            // the second kLeftButtonUp.
            m_clickStandsForHover = false;
            Q_EMIT mouse(kMouseMove, QCursor::pos());
        } else {
            Q_EMIT mouse(kLeftButtonUp, QCursor::pos());
        }
        break;
    case QSystemTrayIcon::Context:
        Q_EMIT mouse(kRightButtonUp, QCursor::pos());
        break;
    default:
        break;
    }
}

void QtTray::checkHover()
{
    const QPoint at = QCursor::pos();
    // Repeats on every tick while the cursor rests on the icon, not just on entry.
    if (geometryKnown() && m_icon->geometry().contains(at))
        Q_EMIT mouse(kMouseMove, at);
}

bool QtTray::geometryKnown() const
{
    return m_icon->geometry().isValid();
}

} // namespace hyt
