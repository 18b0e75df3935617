/*
 * Gives tests an X display of their own: start() brings up Xvfb, then a window manager and a tray,
 * and waits until both show on the root window. The order is fixed, because the later programs
 * find the server through m_display, which startServer() sets. enter() then moves this process
 * onto that display. The remaining functions ask about windows or send requests for them, over
 * Qt's X connection or through xprop and xwininfo; requests return before they are handled, and
 * settle() waits for that.
 */
#include "support/PrivateDesktop.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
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
        // Taken in a second pass, once m_text has stopped growing: a growing vector moves its
        // strings, and a short string keeps its text inside itself, so earlier pointers would
        // dangle.
        for (std::string &text : m_text)
            m_pointers.push_back(text.data());
        // exec finds the end of the list by this null.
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
    // Both lists are built while allocating is still allowed; after the fork the child makes
    // system calls and nothing else.
    CStrings argv(QStringList{program} + arguments);
    CStrings envp(env.toStringList());
    const pid_t pid = ::fork();
    // The parent leaves here with the child's pid, or with -1 when the fork failed. A program that
    // cannot be executed still yields a pid; it exits with 127, which ended() notices later.
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        // If the descriptor to keep happens to be number 1, pointing standard output at /dev/null
        // would close the pipe the child is to write to.
        if (keepFd != STDOUT_FILENO)
            ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
    }
    ::execve(argv.data()[0], argv.data(), envp.data());
    ::_exit(127);
}

// Waits until the child is gone, so it leaves no zombie behind.
void stopChild(pid_t pid)
{
    // A pid of 0 or -1 must not reach kill(), which would signal the whole process group or every
    // process it may.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// Does not block. A child found ended is reaped by this very call, so asking again about the same
// pid gives false.
bool ended(pid_t pid)
{
    return ::waitpid(pid, nullptr, WNOHANG) == pid;
}

int millisecondsUntil(Clock::time_point deadline)
{
    // Held at zero because poll() takes a negative timeout as no limit at all.
    return int(std::max<qint64>(0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
}

xcb_atom_t atom(xcb_connection_t *connection, const QByteArray &name)
{
    // The 0 has the server create an unknown name, so XCB_ATOM_NONE comes back when the request
    // failed, not when the name is new. This is a round trip, and the reply is ours to free.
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
    // One window id is 4 bytes; a property that is not set has length 0 and counts as not managed.
    const bool managed = property && xcb_get_property_value_length(property) == 4
        && *static_cast<const xcb_window_t *>(xcb_get_property_value(property)) != XCB_NONE;
    free(property);
    // A tray announces itself by owning the selection named after its screen.
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, tray), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    free(owner);
    return managed && owned;
}

// Waits until the server sends something, for at most a quarter second (a
// change may come without an event), and shows `handle` all it sent; false
// once the deadline has passed or the connection is lost.
bool wakeOnEvents(xcb_connection_t *connection, Clock::time_point deadline,
                  const std::function<void(const xcb_generic_event_t &)> &handle)
{
    if (xcb_connection_has_error(connection) || Clock::now() >= deadline)
        return false;
    // Waiting for a reply may already have read events off the socket. poll() would not wake for
    // those, so the queue is looked at first.
    xcb_generic_event_t *event = xcb_poll_for_queued_event(connection);
    if (!event) {
        pollfd woken{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&woken, 1, std::min(250, millisecondsUntil(deadline)));
        event = xcb_poll_for_event(connection);
    }
    // Takes what has come in, so one burst costs the caller one new check.
    for (; event; event = xcb_poll_for_event(connection)) {
        handle(*event);
        free(event);
    }
    // Also true when the quarter second passed without an event, so the caller looks at the state
    // again.
    return true;
}

const xcb_screen_t *screenOf(xcb_connection_t *connection, int number)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < number && screens.rem; ++i)
        xcb_screen_next(&screens);
    // Null when the number lies past the last screen.
    return screens.rem ? screens.data : nullptr;
}

// Runs an X tool and returns its output, or an empty string when it is missing, fails or takes
// over 5 seconds. Callers then find no match in the text and report their own empty result.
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

// Sends the window manager a request about one of this process's windows, as
// the desktop's conventions have clients send it: to the root window.
void askWindowManager(WId window, const QByteArray &request, uint32_t detail)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Null when Qt does not run on X11; the request is then dropped.
    if (!x11)
        return;
    xcb_connection_t *connection = x11->connection();
    const xcb_atom_t type = atom(connection, request);
    if (type == XCB_ATOM_NONE)
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window);
    message.type = type;
    message.data.data32[0] = detail;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // The mask takes the event to whoever selected substructure events on the root window, and the
    // window manager is the one holding the redirect.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // Pushes the request out but does not wait for its effect; call settle() before looking at the
    // result.
    xcb_flush(connection);
}

} // namespace

// The clients go before the server they are connected to.
PrivateDesktop::~PrivateDesktop()
{
    stopChild(m_trayHolder);
    stopChild(m_windowManager);
    stopChild(m_server);
}

// Unset or any value other than "openbox" means icewm.
PrivateDesktop::WindowManager PrivateDesktop::chosenWindowManager()
{
    return qEnvironmentVariable("HYT_WINDOW_MANAGER") == QLatin1String("openbox") ? WindowManager::Openbox
                                                                                  : WindowManager::Icewm;
}

// Stops at the first step that fails, and m_error tells of that step. Programs already running are
// left for the destructor.
bool PrivateDesktop::start(WindowManager manager)
{
    return startServer() && startWindowManager(manager) && waitForTray();
}

bool PrivateDesktop::startWindowManager(WindowManager manager)
{
    const bool icewm = manager == WindowManager::Icewm;
    m_windowManagerName = icewm ? QStringLiteral("icewm") : QStringLiteral("openbox and trayer");
    const QString program = QStandardPaths::findExecutable(icewm ? QStringLiteral("icewm") : QStringLiteral("openbox"));
    const QString trayer = icewm ? QString() : QStandardPaths::findExecutable(QStringLiteral("trayer"));
    // Both programs are looked for before either is started, so a missing trayer does not leave
    // openbox running alone.
    if (program.isEmpty() || (!icewm && trayer.isEmpty())) {
        m_error = QStringLiteral("%1 is not installed (Debian packages %2)")
                      .arg(m_windowManagerName, icewm ? QStringLiteral("icewm") : QStringLiteral("openbox, trayer"));
        return false;
    }
    // A program that dies at once is not noticed here but in waitForTray(). The environment
    // carries m_display, so the server must be up.
    m_windowManager = startChild(program, icewm ? QStringList() : QStringList{QStringLiteral("--sm-disable")}, environment());
    // icewm is expected to provide the tray itself; beside openbox a second program holds it.
    if (!icewm)
        m_trayHolder = startChild(trayer,
                                  {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                                   QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                                   QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
                                   QStringLiteral("true"), QStringLiteral("--SetPartialStrut"), QStringLiteral("true")},
                                  environment());
    return true;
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
    // Width, height and colour depth of the screen, in the form Xvfb takes.
    const QString size = qEnvironmentVariable("HYT_XVFB_SCREEN", QStringLiteral("1280x800x24"));
    // The child inherits the pipe's write end and is told its number. The read end was marked
    // close-on-exec, so it stays with us.
    m_server = startChild(xvfb,
                          {QStringLiteral("-screen"), QStringLiteral("0"), size, QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-displayfd"), QString::number(fds[1])},
                          QProcessEnvironment::systemEnvironment(), fds[1]);
    ::close(fds[1]);
    // One deadline for the whole number, not one for each character.
    const Clock::time_point deadline = Clock::now() + kWindowManagerWait;
    QString number;
    pollfd announced{fds[0], POLLIN, 0};
    char c = 0;
    // Read up to the newline: "99" becomes the display ":99". Our copy of the write end is closed,
    // so if Xvfb exits early read() returns 0 and the loop ends without waiting out the deadline.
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
// root window, whose changes wake this wait.
bool PrivateDesktop::waitForTray()
{
    int screenNumber = 0;
    // xcb_connect returns an object even when it fails, so errors are asked for separately, and
    // the connection is closed below in either case.
    xcb_connection_t *connection = xcb_connect(m_display.toLocal8Bit().constData(), &screenNumber);
    const xcb_screen_t *screen = xcb_connection_has_error(connection) ? nullptr : screenOf(connection, screenNumber);
    const xcb_window_t root = screen ? screen->root : xcb_window_t(XCB_NONE);
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Events are requested before the first check, so a change between a check and the wait that
    // follows still wakes it.
    if (root != XCB_NONE)
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t wmCheck = atom(connection, "_NET_SUPPORTING_WM_CHECK");
    // The name ends in the screen's number, "_NET_SYSTEM_TRAY_S0" for the first.
    const xcb_atom_t tray = atom(connection, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber));

    const Clock::time_point deadline = Clock::now() + kWindowManagerWait;
    bool ready = false;
    // The order matters: a dead program ends the wait at once, then the state is checked, and only
    // if it is not ready does the loop sleep. The events themselves are ignored, since each turn
    // asks for the state afresh. With icewm there is no tray process to watch.
    while (root != XCB_NONE && !ended(m_windowManager) && !(m_trayHolder > 0 && ended(m_trayHolder)) && !(ready = trayIsUp(connection, root, wmCheck, tray))
           && wakeOnEvents(connection, deadline, [](const xcb_generic_event_t &) {})) {
    }
    xcb_disconnect(connection);
    if (!ready)
        m_error = QStringLiteral("%1 and the tray did not come up on %2 within %3 s")
                      .arg(m_windowManagerName, m_display)
                      .arg(kWindowManagerWait.count());
    return ready;
}

// Changes the copy it is given, so callers choose what to build on. Call it after startServer(),
// or DISPLAY would be empty.
QProcessEnvironment PrivateDesktop::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DISPLAY"), m_display);
    // The login data belongs to the display the tests were started from.
    base.remove(QStringLiteral("XAUTHORITY"));
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    base.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    // With this and the session bus address gone, programs do not find the surrounding desktop's
    // compositor or services through them.
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    base.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // Both spellings, because programs differ in which one they read. Local addresses are then
    // exempted as well.
    for (const char *proxy : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        base.remove(QString::fromLatin1(proxy));
    base.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1,localhost"));
    base.insert(QStringLiteral("NO_PROXY"), QStringLiteral("127.0.0.1,localhost"));
    return base;
}

// Changes the whole process and is not undone. Qt picks its platform and display when the
// QGuiApplication is made, so this has to come first.
void PrivateDesktop::enter(const QString &runtimeFolder) const
{
    const QProcessEnvironment before = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment after = environment(before);
    after.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    // The web engine in this process, unlike the program, has nobody to tell it that root has no sandbox.
    if (::geteuid() == 0)
        after.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    // Setting the new values alone would leave the names that environment() removed, so these are
    // unset one by one.
    for (const QString &name : before.keys())
        if (!after.contains(name))
            qunsetenv(name.toLocal8Bit().constData());
    for (const QString &name : after.keys())
        qputenv(name.toLocal8Bit().constData(), after.value(name).toLocal8Bit());
}

// The window manager handles what it is sent in order: once it has answered a
// frame-extents request for a window of our own, it has handled all that came
// before. Qt's own requests reach the server first, and what the window manager
// sent Qt meanwhile is handled after.
void PrivateDesktop::settle()
{
    QGuiApplication::sync();
    int screenNumber = 0;
    // A connection of its own, so the events read below are not taken from Qt. The null name means
    // DISPLAY, so enter() must have run.
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    const xcb_screen_t *screen = xcb_connection_has_error(connection) ? nullptr : screenOf(connection, screenNumber);
    if (screen) {
        const xcb_window_t probe = xcb_generate_id(connection);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // The probe is not mapped, so it does not show on the screen. Its event mask is set at
        // creation, before the request, so the answer cannot slip by.
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
        const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = probe;
        request.type = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&request));
        xcb_flush(connection);
        // A window manager that does not answer holds this up for 10 seconds; the function then
        // returns without reporting it.
        const Clock::time_point deadline = Clock::now() + 10s;
        bool answered = false;
        while (!answered && wakeOnEvents(connection, deadline, [&](const xcb_generic_event_t &event) {
            const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(&event);
            // Once true it stays true, since later events of the same batch also pass through
            // here. The mask 0x7f takes off the bit that marks events sent by another client.
            answered = answered
                || ((event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY && change->window == probe && change->atom == extents);
        })) {
        }
        xcb_destroy_window(connection, probe);
    }
    xcb_disconnect(connection);
    // The second pass has Qt take in what reached it during the wait.
    QGuiApplication::sync();
}

QStringList PrivateDesktop::netWmState(WId window)
{
    const QString text = client(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                                          QStringLiteral("_NET_WM_STATE")});
    // "_NET_WM_STATE(ATOM) = _NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER"
    const qsizetype equals = text.indexOf(u'=');
    // xprop prints no '=' for a window without the property, and a failed call gives empty text:
    // both mean no states.
    if (equals < 0)
        return {};
    QStringList atoms;
    for (const QString &atom : text.mid(equals + 1).split(u',', Qt::SkipEmptyParts))
        atoms << atom.trimmed();
    return atoms;
}

// Viewable means that the window and its ancestors are mapped, so a window whose frame is hidden
// does not count.
bool PrivateDesktop::isViewable(WId window)
{
    return client(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)})
        .contains(QStringLiteral("Map State: IsViewable"));
}

// The corner of the window itself in screen coordinates, without its frame; negative when it lies
// off the screen. A failed call gives (0, 0), the same as a window in the corner.
QPoint PrivateDesktop::origin(WId window)
{
    const QString text = client(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    static const QRegularExpression x(QStringLiteral("Absolute upper-left X:\\s*(-?\\d+)"));
    static const QRegularExpression y(QStringLiteral("Absolute upper-left Y:\\s*(-?\\d+)"));
    const QRegularExpressionMatch mx = x.match(text), my = y.match(text);
    return mx.hasMatch() && my.hasMatch() ? QPoint(mx.captured(1).toInt(), my.captured(1).toInt()) : QPoint();
}

// The window this one belongs to, or 0 when it names none, is gone or Qt is not on X11.
WId PrivateDesktop::transientFor(WId window)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 0;
    xcb_connection_t *connection = x11->connection();
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, xcb_window_t(window), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    const WId owner = reply && xcb_get_property_value_length(reply) == 4
        ? WId(*static_cast<const xcb_window_t *>(xcb_get_property_value(reply)))
        : 0;
    free(reply);
    return owner;
}

// The X server lists children from bottom to top, so of two windows the one with the higher number
// lies above. -1 means the place could not be found.
int PrivateDesktop::stackingPlace(WId window)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return -1;
    xcb_connection_t *connection = x11->connection();
    // Up from the window to the child of the root that holds it: its frame.
    xcb_window_t frame = xcb_window_t(window);
    // With one frame around it, the first turn finds the frame as parent and moves up, and the
    // second finds the root and stops. A window without a frame stops at once and stands for
    // itself.
    for (;;) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, frame), nullptr);
        if (!tree)
            return -1;
        const xcb_window_t parent = tree->parent, root = tree->root;
        free(tree);
        if (parent == root || parent == XCB_NONE)
            break;
        frame = parent;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr);
    if (!tree)
        return -1;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    // The list lies inside the reply, so the search comes before free(). With children A, B and
    // the frame the place is 2; a frame that vanished since the walk gives 3, the count, and so
    // -1.
    const int place = int(std::find(children, children + count, frame) - children);
    free(tree);
    return place < count ? place : -1;
}

void PrivateDesktop::iconify(WId window)
{
    askWindowManager(window, "WM_CHANGE_STATE", 3);   // IconicState
}

void PrivateDesktop::activate(WId window)
{
    askWindowManager(window, "_NET_ACTIVE_WINDOW", 2);   // from a taskbar: the user's own request
}

// Takes a point in screen coordinates and sends a press and a release straight to the window,
// without waiting for them to be handled.
void PrivateDesktop::rightClick(WId window, const QPoint &at)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t *connection = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // The pointer is moved as well, so code that asks where it is gets the place of the click.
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
        // A click at (300, 200) on a window whose origin is (250, 180) lands at (50, 20) inside
        // it.
        event.event_x = int16_t(inside.x());
        event.event_y = int16_t(inside.y());
        // X reports the buttons held just before the event: none at the press, button 3 at the
        // release.
        event.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_3 : 0;
        event.same_screen = 1;
        xcb_send_event(connection, 0, xcb_window_t(window),
                       type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE,
                       reinterpret_cast<const char *>(&event));
    }
    xcb_flush(connection);
}

} // namespace hyt::test
