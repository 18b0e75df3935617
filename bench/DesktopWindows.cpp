#include "DesktopWindows.h"

#include <QElapsedTimer>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace hyt::bench {

DesktopWindows::DesktopWindows(const QString &display)
    : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
{
}

DesktopWindows::~DesktopWindows()
{
    xcb_disconnect(m_connection);
}

std::uint32_t DesktopWindows::waitFor(qint64 pid, const QString &title, int timeoutMs)
{
    if (xcb_connection_has_error(m_connection))
        return 0;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    QElapsedTimer waited;
    waited.start();
    do {
        if (const std::uint32_t window = find(root, pid, title.toUtf8()))
            return window;
        QThread::msleep(20);
    } while (waited.elapsed() < timeoutMs);
    return 0;
}

std::uint32_t DesktopWindows::atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const std::uint32_t found = reply ? reply->atom : 0;
    std::free(reply);
    return found;
}

// The window manager frames top-level windows, so the tree is searched down.
std::uint32_t DesktopWindows::find(std::uint32_t under, qint64 pid, const QByteArray &title)
{
    auto property = [this](std::uint32_t window, std::uint32_t name, std::uint32_t type) {
        xcb_get_property_reply_t *reply =
            xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 256), nullptr);
        const QByteArray value = reply ? QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                                                    xcb_get_property_value_length(reply))
                                       : QByteArray();
        std::free(reply);
        return value;
    };
    const QByteArray pidValue = property(under, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    if (pidValue.size() == 4 && *reinterpret_cast<const std::uint32_t *>(pidValue.constData()) == std::uint32_t(pid)
        && property(under, atom("_NET_WM_NAME"), atom("UTF8_STRING")) == title) {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, under), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (viewable)
            return under;
    }
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, under), nullptr);
    if (!tree)
        return 0;
    std::uint32_t found = 0;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
        found = find(children[i], pid, title);
    std::free(tree);
    return found;
}

QSize DesktopWindows::size(std::uint32_t window)
{
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    const QSize found = geometry ? QSize(geometry->width, geometry->height) : QSize();
    std::free(geometry);
    return found;
}

void DesktopWindows::unmaximize(std::uint32_t window)
{
    if (xcb_connection_has_error(m_connection))
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    xcb_client_message_event_t request;
    std::memset(&request, 0, sizeof request);
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = atom("_NET_WM_STATE");
    request.data.data32[0] = 0;   // remove
    request.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
    request.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    request.data.data32[3] = 2;   // from a pager: the user's own request
    xcb_send_event(m_connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(m_connection);
}

} // namespace hyt::bench
