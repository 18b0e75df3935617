#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>

struct xcb_connection_t;

namespace hyt::bench {

// Finds another process's windows on an X display, as that process names
// them (_NET_WM_PID, _NET_WM_NAME in UTF-8), over a connection of its own.
class DesktopWindows {
public:
    explicit DesktopWindows(const QString &display);
    ~DesktopWindows();
    DesktopWindows(const DesktopWindows &) = delete;
    DesktopWindows &operator=(const DesktopWindows &) = delete;

    // The shown window of process `pid` with this title, waiting up to
    // `timeoutMs` for it; 0 when none came.
    std::uint32_t waitFor(qint64 pid, const QString &title, int timeoutMs);

    // The window's inner size as the X server has it.
    QSize size(std::uint32_t window);
    // Asks the window manager to give the window back its normal size, as
    // its title bar's restore button does.
    void unmaximize(std::uint32_t window);

private:
    std::uint32_t find(std::uint32_t under, qint64 pid, const QByteArray &title);
    std::uint32_t atom(const char *name);

    xcb_connection_t *m_connection;
};

} // namespace hyt::bench
