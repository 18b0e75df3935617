#include "WindowPing.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace hyt::test {

namespace {

// Marks this object's pings, so answers to the window manager's own are not counted.
constexpr std::uint32_t kMark = 0x68797470; // "hytp"

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
Owned<Reply> own(Reply *reply)
{
    return Owned<Reply>(reply, &std::free);
}

} // namespace

WindowPing::WindowPing(const QString &display)
{
    int screenNumber = 0;
    m_connection = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return;
    m_root = screens.data->root;
    m_protocols = atom("WM_PROTOCOLS");
    m_ping = atom("_NET_WM_PING");
    m_pid = atom("_NET_WM_PID");
    // Clients send the answer back to the root window, for the window manager
    // (substructure redirect) and for structure or substructure listeners, as
    // each client chooses; any number of clients may listen for notify events.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
}

WindowPing::~WindowPing()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool WindowPing::isConnected() const
{
    return m_connection && !xcb_connection_has_error(m_connection) && m_root && m_protocols && m_ping && m_pid;
}

std::uint32_t WindowPing::atom(const char *name)
{
    auto reply = own(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 1, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : 0;
}

std::uint32_t WindowPing::send(qint64 pid)
{
    if (!isConnected())
        return 0;
    ++m_serial;
    bool pinged = false;
    walk(m_root, pid, pinged);
    xcb_flush(m_connection);
    return pinged ? m_serial : 0;
}

// The window manager reparents top-level windows into frames, so the whole tree is searched.
void WindowPing::walk(std::uint32_t window, qint64 pid, bool &pinged)
{
    if (window != m_root && belongsTo(window, pid)) {
        xcb_client_message_event_t ping;
        std::memset(&ping, 0, sizeof ping);
        ping.response_type = XCB_CLIENT_MESSAGE;
        ping.format = 32;
        ping.window = window;
        ping.type = m_protocols;
        ping.data.data32[0] = m_ping;
        ping.data.data32[1] = XCB_CURRENT_TIME;
        ping.data.data32[2] = window;
        ping.data.data32[3] = kMark;
        ping.data.data32[4] = m_serial;
        // An empty mask delivers the event to the client that made the window.
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ping));
        pinged = true;
    }
    auto tree = own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    if (!tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        walk(children[i], pid, pinged);
}

// Made by the process and answering pings, as the window says of itself.
bool WindowPing::belongsTo(std::uint32_t window, qint64 pid)
{
    auto owner = own(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_pid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!owner || xcb_get_property_value_length(owner.get()) != 4
        || *static_cast<const std::uint32_t *>(xcb_get_property_value(owner.get())) != std::uint32_t(pid))
        return false;
    auto protocols = own(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_protocols, XCB_ATOM_ATOM, 0, 32), nullptr));
    if (!protocols)
        return false;
    const auto *atoms = static_cast<const std::uint32_t *>(xcb_get_property_value(protocols.get()));
    const int count = xcb_get_property_value_length(protocols.get()) / 4;
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == m_ping)
            return true;
    }
    return false;
}

std::uint32_t WindowPing::answered()
{
    std::uint32_t latest = 0;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto *answer = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (answer->window == m_root && answer->type == m_protocols && answer->data.data32[0] == m_ping
                && answer->data.data32[3] == kMark)
                latest = std::max(latest, answer->data.data32[4]);
        }
        std::free(event);
    }
    return latest;
}

} // namespace hyt::test
