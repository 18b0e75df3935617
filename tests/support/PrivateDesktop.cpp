#include "support/PrivateDesktop.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hyt::test {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A command line or environment as exec takes it, made before the fork: the
// child of a process with threads may only call what is safe in a signal handler.
class CStrings {
public:
    explicit CStrings(const QStringList &parts)
    {
        for (const QString &part : parts)
            m_text.push_back(part.toLocal8Bit().toStdString());
        for (std::string &text : m_text)
            m_pointers.push_back(text.data());
        m_pointers.push_back(nullptr);
    }
    char **data() { return m_pointers.data(); }

private:
    std::vector<std::string> m_text;
    std::vector<char *> m_pointers;
};

// Starts a program whose end is tied to ours; -1 when it cannot be started.
pid_t startChild(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                 int keepFd = -1)
{
    CStrings argv(QStringList{program} + arguments);
    CStrings envp(env.toStringList());
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        if (keepFd != STDOUT_FILENO)
            ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
    }
    ::execve(argv.data()[0], argv.data(), envp.data());
    ::_exit(127);
}

void stopChild(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

bool ended(pid_t pid)
{
    return ::waitpid(pid, nullptr, WNOHANG) == pid;
}

int millisecondsUntil(Clock::time_point deadline)
{
    return int(std::max<qint64>(0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
}

xcb_atom_t atom(xcb_connection_t *connection, const QByteArray &name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// The window manager has said it manages the screen, and the tray has an owner.
bool trayIsUp(xcb_connection_t *connection, xcb_window_t root, xcb_atom_t wmCheck, xcb_atom_t tray)
{
    xcb_get_property_reply_t *property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, wmCheck, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool managed = property && xcb_get_property_value_length(property) == 4
        && *static_cast<const xcb_window_t *>(xcb_get_property_value(property)) != XCB_NONE;
    free(property);
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, tray), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    free(owner);
    return managed && owned;
}

// Whether anything the server sent is waiting, dropping all of it.
bool dropEvents(xcb_connection_t *connection, xcb_generic_event_t *(*next)(xcb_connection_t *))
{
    bool any = false;
    while (xcb_generic_event_t *event = next(connection)) {
        free(event);
        any = true;
    }
    return any;
}

QString client(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace

PrivateDesktop::~PrivateDesktop()
{
    stopChild(m_windowManager);
    stopChild(m_server);
}

bool PrivateDesktop::start()
{
    const QString icewm = QStandardPaths::findExecutable(QStringLiteral("icewm"));
    if (icewm.isEmpty()) {
        m_error = QStringLiteral("icewm is not installed (Debian package icewm)");
        return false;
    }
    if (!startServer())
        return false;
    m_windowManager = startChild(icewm, {}, environment());
    return waitForTray();
}

// Xvfb picks a free display and writes its number to the pipe once it accepts clients.
bool PrivateDesktop::startServer()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    int fds[2];
    if (xvfb.isEmpty() || ::pipe(fds) != 0) {
        m_error = QStringLiteral("could not start Xvfb (Debian package xvfb)");
        return false;
    }
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const QString size = qEnvironmentVariable("HYT_XVFB_SCREEN", QStringLiteral("1280x800x24"));
    m_server = startChild(xvfb,
                          {QStringLiteral("-screen"), QStringLiteral("0"), size, QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-displayfd"), QString::number(fds[1])},
                          QProcessEnvironment::systemEnvironment(), fds[1]);
    ::close(fds[1]);
    const Clock::time_point deadline = Clock::now() + kWindowManagerWait;
    QString number;
    pollfd announced{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&announced, 1, millisecondsUntil(deadline)) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number += QLatin1Char(c);
    ::close(fds[0]);
    if (number.isEmpty()) {
        m_error = QStringLiteral("Xvfb did not come up (Debian package xvfb)");
        return false;
    }
    m_display = u':' + number;
    return true;
}

// Windows mapped before the window manager manages them get no frame, state
// or taskbar entry, and the program's icon needs the tray. Both show on the
// root window, whose changes wake this wait; it looks again at least every
// quarter second in case one comes without an event.
bool PrivateDesktop::waitForTray()
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(m_display.toLocal8Bit().constData(), &screenNumber);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = xcb_connection_has_error(connection) ? XCB_NONE : screens.data->root;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (root != XCB_NONE)
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t wmCheck = atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t tray = atom(connection, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber));

    const Clock::time_point deadline = Clock::now() + kWindowManagerWait;
    bool ready = false;
    while (root != XCB_NONE && !xcb_connection_has_error(connection) && !ended(m_windowManager)
           && !(ready = trayIsUp(connection, root, wmCheck, tray)) && Clock::now() < deadline) {
        if (!dropEvents(connection, &xcb_poll_for_queued_event)) {
            pollfd woken{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&woken, 1, std::min(250, millisecondsUntil(deadline)));
        }
        dropEvents(connection, &xcb_poll_for_event);
    }
    xcb_disconnect(connection);
    if (!ready)
        m_error = QStringLiteral("icewm and its tray did not come up on %1 within %2 s (Debian packages icewm, xvfb)")
                      .arg(m_display)
                      .arg(kWindowManagerWait.count());
    return ready;
}

QProcessEnvironment PrivateDesktop::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DISPLAY"), m_display);
    base.remove(QStringLiteral("XAUTHORITY"));
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    base.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    base.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    for (const char *proxy : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        base.remove(QString::fromLatin1(proxy));
    base.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1,localhost"));
    base.insert(QStringLiteral("NO_PROXY"), QStringLiteral("127.0.0.1,localhost"));
    return base;
}

void PrivateDesktop::enter(const QString &runtimeFolder) const
{
    const QProcessEnvironment before = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment after = environment(before);
    after.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    // The web engine in this process, unlike the program, has nobody to tell it that root has no sandbox.
    if (::geteuid() == 0)
        after.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    for (const QString &name : before.keys())
        if (!after.contains(name))
            qunsetenv(name.toLocal8Bit().constData());
    for (const QString &name : after.keys())
        qputenv(name.toLocal8Bit().constData(), after.value(name).toLocal8Bit());
}

QStringList PrivateDesktop::netWmState(WId window)
{
    const QString text = client(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                                          QStringLiteral("_NET_WM_STATE")});
    // "_NET_WM_STATE(ATOM) = _NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER"
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return {};
    QStringList atoms;
    for (const QString &atom : text.mid(equals + 1).split(u',', Qt::SkipEmptyParts))
        atoms << atom.trimmed();
    return atoms;
}

bool PrivateDesktop::isViewable(WId window)
{
    return client(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)})
        .contains(QStringLiteral("Map State: IsViewable"));
}

QPoint PrivateDesktop::origin(WId window)
{
    const QString text = client(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    static const QRegularExpression x(QStringLiteral("Absolute upper-left X:\\s*(-?\\d+)"));
    static const QRegularExpression y(QStringLiteral("Absolute upper-left Y:\\s*(-?\\d+)"));
    const QRegularExpressionMatch mx = x.match(text), my = y.match(text);
    return mx.hasMatch() && my.hasMatch() ? QPoint(mx.captured(1).toInt(), my.captured(1).toInt()) : QPoint();
}

void PrivateDesktop::iconify(WId window)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t *connection = x11->connection();
    const xcb_atom_t changeState = atom(connection, "WM_CHANGE_STATE");
    if (changeState == XCB_ATOM_NONE)
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window);
    message.type = changeState;
    message.data.data32[0] = 3;   // IconicState
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

void PrivateDesktop::rightClick(WId window, const QPoint &at)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t *connection = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_warp_pointer(connection, XCB_NONE, screen->root, 0, 0, 0, 0, int16_t(at.x()), int16_t(at.y()));
    // Where the click lands inside the window, as the X server has the window.
    const QPoint inside = at - origin(window);
    for (const uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
        xcb_button_press_event_t event{};
        event.response_type = type;
        event.detail = 3;
        event.time = XCB_CURRENT_TIME;
        event.root = screen->root;
        event.event = xcb_window_t(window);
        event.root_x = int16_t(at.x());
        event.root_y = int16_t(at.y());
        event.event_x = int16_t(inside.x());
        event.event_y = int16_t(inside.y());
        event.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_3 : 0;
        event.same_screen = 1;
        xcb_send_event(connection, 0, xcb_window_t(window),
                       type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE,
                       reinterpret_cast<const char *>(&event));
    }
    xcb_flush(connection);
}

} // namespace hyt::test
