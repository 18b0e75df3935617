#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QWindow>

#include <chrono>

#include <sys/types.h>

namespace hyt::test {

// A private X server (Xvfb) with a window manager and a tray, for every test
// that needs the real desktop: this process can move onto it before its
// QApplication exists (enter), and programs the test starts get its
// environment. Its screen is 1280 × 800 × 24, or the size HYT_XVFB_SCREEN
// names ("2560x1600x24"). Its children end with the test, even when ctest
// kills the test on its timeout.
class PrivateDesktop {
public:
    enum class WindowManager {
        Icewm,     // with its own taskbar and tray
        Openbox,   // no panel of its own: trayer holds the tray
    };
    // The one HYT_WINDOW_MANAGER names ("icewm", "openbox"); icewm when unset.
    static WindowManager chosenWindowManager();

    // How long the window manager may take to put up its tray: a full parallel
    // run brings up many desktops at once on a loaded machine.
    static constexpr std::chrono::seconds kWindowManagerWait{30};

    PrivateDesktop() = default;
    ~PrivateDesktop();
    PrivateDesktop(const PrivateDesktop &) = delete;
    PrivateDesktop &operator=(const PrivateDesktop &) = delete;

    // Brings the server and the window manager up and returns once the tray
    // is there; false, with the reason in error(), when it cannot.
    bool start(WindowManager manager = chosenWindowManager());
    const QString &display() const { return m_display; }
    const QString &error() const { return m_error; }

    // `base` pointed at this desktop, for a program started on it: its DISPLAY
    // (the server takes no cookie, so no XAUTHORITY), the xcb platform, no
    // Wayland, session bus or proxy, and the web engine without a GPU.
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;
    // Points this process at the desktop, before its QApplication exists, with
    // `runtimeFolder` as its XDG_RUNTIME_DIR.
    void enter(const QString &runtimeFolder) const;

    // Returns once the window manager has handled all this process asked of it
    // so far, and this process all the window manager told it meanwhile, with
    // what that queued (once the QApplication exists).
    static void settle();

    // What the window manager and the desktop see of a top-level window, read
    // with the X clients xprop and xwininfo (once the QApplication exists).
    // The atoms of its _NET_WM_STATE, such as "_NET_WM_STATE_SKIP_TASKBAR".
    static QStringList netWmState(WId window);
    // True while the window is mapped and viewable on the screen.
    static bool isViewable(WId window);
    // The window its WM_TRANSIENT_FOR names, or 0.
    static WId transientFor(WId window);
    // Where the window's frame is in the window manager's stacking order: its
    // place among the root window's children, bottom first; -1 when it has none.
    // (A window manager's _NET_CLIENT_LIST_STACKING may lag behind a raise.)
    static int stackingPlace(WId window);
    // Where the window's top-left corner is on the screen as the X server has
    // it, which Qt's own idea may not match once the window manager has framed it.
    static QPoint origin(WId window);
    // Asks the window manager to minimise the window, as its title bar's button does.
    static void iconify(WId window);
    // Asks the window manager to activate the window, as a click on its taskbar entry does.
    static void activate(WId window);
    // Moves the pointer to `at` on the screen and sends `window` (a top-level
    // window of this process under it) the right-button press and release the
    // X server reports for a click there, in the X server's coordinates.
    static void rightClick(WId window, const QPoint &at);

private:
    bool startServer();
    bool startWindowManager(WindowManager manager);
    bool waitForTray();

    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    pid_t m_trayHolder = -1;
    QString m_windowManagerName;
    QString m_display;
    QString m_error;
};

} // namespace hyt::test
