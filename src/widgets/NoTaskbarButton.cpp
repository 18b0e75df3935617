#include "widgets/NoTaskbarButton.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#if HYT_HAVE_XCB
#include <xcb/xcb.h>

#include <vector>
#endif

namespace hyt {

namespace {

#if HYT_HAVE_XCB
struct SkipAtoms {
    xcb_connection_t *connection = nullptr;
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t skips[2] = {XCB_ATOM_NONE, XCB_ATOM_NONE};
};

// Asked once per connection, the three in one round trip: a window about to
// be shown waits for each answer.
const SkipAtoms &skipAtoms(xcb_connection_t *connection)
{
    static SkipAtoms atoms;
    if (atoms.connection == connection)
        return atoms;
    const char *const names[] = {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
    xcb_intern_atom_cookie_t cookies[3];
    for (int i = 0; i < 3; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, uint16_t(qstrlen(names[i])), names[i]);
    xcb_atom_t values[3];
    for (int i = 0; i < 3; ++i) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        values[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
    }
    atoms = {connection, values[0], {values[1], values[2]}};
    return atoms;
}

// Adds the two skip states to whatever the window's state already holds;
// Qt merges its own states into the property when it maps the window.
void writeSkipStates(xcb_connection_t *connection, xcb_window_t window)
{
    const SkipAtoms &atoms = skipAtoms(connection);
    const xcb_atom_t state = atoms.state;
    if (state == XCB_ATOM_NONE)
        return;
    std::vector<xcb_atom_t> states;
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto *held = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            states.assign(held, held + xcb_get_property_value_length(reply) / 4);
        }
        free(reply);
    }
    for (xcb_atom_t skip : atoms.skips) {
        if (skip != XCB_ATOM_NONE && std::find(states.begin(), states.end(), skip) == states.end())
            states.push_back(skip);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                        states.data());
    xcb_flush(connection);
}
#endif

} // namespace

bool NoTaskbarButton::eventFilter(QObject *watched, QEvent *event)
{
    // The show event comes before the window is mapped; a spontaneous one after.
    if (event->type() == QEvent::Show && !event->spontaneous())
        skipTaskbar(widget());
    return QObject::eventFilter(watched, event);
}

void NoTaskbarButton::skipTaskbar(QWidget *window)
{
#if HYT_HAVE_XCB
    if (!window->isWindow() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    writeSkipStates(x11->connection(), xcb_window_t(window->winId()));
#else
    Q_UNUSED(window);
#endif
}

} // namespace hyt
