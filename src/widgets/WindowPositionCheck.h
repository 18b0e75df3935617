#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

namespace hyt {

// Keeps Qt's idea of where each top-level window is equal to the X server's.
// Qt takes the position in a window manager's synthetic ConfigureNotify as
// given; icewm, mapping a window that already carries a _NET_WM_STATE (no
// taskbar button, modal), reports it a title bar lower than it puts it, and
// every menu, drop-down list and tooltip placed from the window follows.
// The check replaces that position with the one the X server has. Off the
// xcb platform it does nothing.
class WindowPositionCheck : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Once per application; it lives as long as the QApplication.
    static void install();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    explicit WindowPositionCheck(QObject *application);
};

} // namespace hyt
