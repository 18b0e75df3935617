#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

struct xcb_connection_t;

namespace hyt::bench {

// Asks another process's window every 5 ms whether its GUI thread runs, from
// outside that process: a _NET_WM_PING over a connection of its own to the X
// display, which the process answers from the thread that dispatches its
// window events (Qt's GUI thread), after whatever that thread was doing (a
// paint, an X round trip, a fill). A ping's round trip is then how long the
// user's input would have waited.
//
// Contract: start() and stop() come in pairs from one thread; the pings go
// out from a thread of the probe's own, so the probe is never held by the
// process it measures.
class PingProbe {
public:
    static constexpr int kIntervalMs = 5;
    // Longer than a frame at 60 Hz: a hold the user sees.
    static constexpr double kHoldMs = 16;

    struct Holds {
        // The longest round trip of a ping, in ms; a ping never answered
        // counts until stop().
        double longestMs = 0;
        // How many times the round trips went over kHoldMs: consecutive pings
        // waiting through the same hold count once.
        int over16 = 0;
        int pings = 0;
    };

    explicit PingProbe(const QString &display);
    ~PingProbe();
    PingProbe(const PingProbe &) = delete;
    PingProbe &operator=(const PingProbe &) = delete;

    bool isConnected() const;
    // Starts pinging `window`, a top-level window that takes pings.
    void start(std::uint32_t window);
    // Stops pinging, waits a moment for the answers still out, and tells.
    Holds stop();

private:
    void run(std::uint32_t window);
    void send(std::uint32_t window, std::uint32_t serial);
    void readAnswers();
    std::uint32_t atom(const char *name);

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_protocols = 0;
    std::uint32_t m_ping = 0;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    // Per serial, in ns on the steady clock: when it went out, when it came back (0: not yet).
    std::vector<std::int64_t> m_sent;
    std::vector<std::int64_t> m_answered;
};

} // namespace hyt::bench
