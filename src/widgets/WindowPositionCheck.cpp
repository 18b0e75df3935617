/*
 * Corrects the coordinates inside a ConfigureNotify before Qt reads them. install() hangs one
 * filter on the application, and nativeEventFilter() then asks the X server for the window's place
 * and writes it into the event itself. Without a reply the event goes on as it came.
 */
#include "widgets/WindowPositionCheck.h"

#include <QGuiApplication>

#if HYT_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace hyt {

namespace {

const char kName[] = "hytWindowPositionCheck";

} // namespace

void WindowPositionCheck::install()
{
    QCoreApplication *application = QCoreApplication::instance();
    // Without an application there is nothing to filter, so install() has to come after it is
    // made. The object name lets a second call find the first filter.
    if (!application || QGuiApplication::platformName() != QLatin1String("xcb")
        || application->findChild<WindowPositionCheck *>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
        return;
    application->installNativeEventFilter(new WindowPositionCheck(application));
}

WindowPositionCheck::WindowPositionCheck(QObject *application)
    : QObject(application)
{
    setObjectName(QLatin1String(kName));
}

bool WindowPositionCheck::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
#if HYT_HAVE_XCB
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // Qt asks the server itself when the event is the server's own.
    constexpr uint8_t kSent = 0x80;
    if (event->response_type != (XCB_CONFIGURE_NOTIFY | kSent))
        return false;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *connection = x11->connection();
    auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(event);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The window's own corner (0, 0) in root coordinates is its place on the screen. Waiting for
    // the reply costs one round trip per event that gets this far.
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, configure->window, root, 0, 0), nullptr);
    if (reply) {
        configure->x = reply->dst_x;
        configure->y = reply->dst_y;
        free(reply);
    }
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false;
}

} // namespace hyt
