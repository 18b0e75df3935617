#pragma once

#include <QString>
#include <QStringList>
#include <QWindow>

#include <string>

#include <sys/types.h>

namespace hyt::test {

// A private X server (Xvfb) with a window manager that has a taskbar and a
// tray (icewm), for tests that need the real desktop. Its screen is 1280 × 800
// × 24, or the size HYT_XVFB_SCREEN names ("2560x1600x24"). It is brought up before
// the QApplication exists and points this process at it (DISPLAY, the xcb
// platform, private runtime folder, no proxy); its children end with the test.
class PrivateDesktop {
public:
    PrivateDesktop() = default;
    ~PrivateDesktop();
    PrivateDesktop(const PrivateDesktop &) = delete;
    PrivateDesktop &operator=(const PrivateDesktop &) = delete;

    // False, with the reason in error(), when the desktop cannot be brought up.
    bool start(const std::string &runtimeFolder);
    const std::string &display() const { return m_display; }
    const std::string &error() const { return m_error; }

    // What the window manager and the desktop see of a top-level window, read
    // with the X clients xprop and xwininfo (once the QApplication exists).
    // The atoms of its _NET_WM_STATE, such as "_NET_WM_STATE_SKIP_TASKBAR".
    static QStringList netWmState(WId window);
    // True while the window is mapped and viewable on the screen.
    static bool isViewable(WId window);
    // Where the window's top-left corner is on the screen as the X server has
    // it, which Qt's own idea may not match once the window manager has framed it.
    static QPoint origin(WId window);
    // Asks the window manager to minimise the window, as its title bar's button does.
    static void iconify(WId window);

private:
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    std::string m_display;
    std::string m_error;
};

// A main for desktop test executables: brings the desktop up, then runs every
// test inside a QApplication on it.
int runOnPrivateDesktop(int argc, char **argv);

} // namespace hyt::test
