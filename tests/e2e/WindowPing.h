#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>

struct xcb_connection_t;

namespace hyt::test {

// Pings another process's windows the way a window manager does
// (_NET_WM_PING), over a connection of its own to an X display.
//
// Contract: the X server only forwards the ping; the client itself answers it,
// from the thread that dispatches its window events. Qt does so on the GUI
// thread's event loop, so an answer proves that loop ran after the ping was
// sent. Nothing here blocks on the client.
class WindowPing {
public:
    explicit WindowPing(const QString &display);
    ~WindowPing();
    WindowPing(const WindowPing &) = delete;
    WindowPing &operator=(const WindowPing &) = delete;

    bool isConnected() const;
    // Pings every window of the process that takes pings. Each call's pings
    // carry a serial greater than the last one's; 0 when the process has no
    // such window.
    std::uint32_t send(qint64 pid);
    // The greatest serial answered since the last call, or 0.
    std::uint32_t answered();

private:
    void walk(std::uint32_t window, qint64 pid, bool &pinged);
    bool belongsTo(std::uint32_t window, qint64 pid);
    std::uint32_t atom(const char *name);

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_protocols = 0;
    std::uint32_t m_ping = 0;
    std::uint32_t m_pid = 0;
    std::uint32_t m_serial = 0;
};

} // namespace hyt::test
