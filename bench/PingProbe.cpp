/*
 * Times how long a window's process takes to answer pings sent over a separate X connection. The
 * constructor connects, interns the atoms and listens on the root window; start() launches a
 * thread that sends pings and collects answers until stop() joins it and turns the times into
 * Holds. A ping's serial is its index in both vectors, which is how an answer finds its send time.
 * The vectors have no lock: while the thread runs only it touches them, and stop() reads them
 * after the join.
 */
#include "PingProbe.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace hyt::bench {

namespace {

// Marks this probe's pings, so answers to the window manager's own are not counted.
constexpr std::uint32_t kMark = 0x68797462; // "hytb"
constexpr std::int64_t kIntervalNs = std::int64_t(PingProbe::kIntervalMs) * 1000000;
// After stop(), how long the answers still out may take before they count as held until then.
constexpr std::int64_t kLastAnswersNs = 2000000000;

std::int64_t now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

PingProbe::PingProbe(const QString &display)
{
    int screenNumber = 0;
    m_connection = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    // xcb_connect returns an object even on failure, which the destructor still has to release;
    // m_root and the atoms stay 0.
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
    // The answers go to the root window, for its structure or substructure
    // listeners as each client chooses (Qt: structure).
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // X keeps an event mask per client, so this leaves the window manager's own selection on the
    // root alone.
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
}

PingProbe::~PingProbe()
{
    // The thread uses the connection, and destroying a joinable std::thread ends the program, so
    // the join comes first.
    if (m_thread.joinable())
        stop();
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool PingProbe::isConnected() const
{
    return m_connection && !xcb_connection_has_error(m_connection) && m_root && m_protocols && m_ping;
}

std::uint32_t PingProbe::atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const std::uint32_t found = reply ? reply->atom : 0;
    std::free(reply);
    return found;
}

void PingProbe::start(std::uint32_t window)
{
    m_sent.clear();
    m_answered.clear();
    m_stopping = false;
    m_thread = std::thread([this, window] { run(window); });
}

void PingProbe::run(std::uint32_t window)
{
    pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    std::int64_t next = now();
    while (!m_stopping && isConnected()) {
        if (now() >= next) {
            send(window, std::uint32_t(m_sent.size()));
            // Stepping from the due time, not from now, keeps the schedule: woken at 12 ms with 5
            // due, the loop sends for 5 and 10 at once, then waits for 15.
            next += kIntervalNs;
        }
        // The timeout is rounded up to whole milliseconds, 0.3 ms left becoming 1, so the loop
        // does not spin on zero timeouts.
        const std::int64_t wait = std::max<std::int64_t>(0, next - now());
        ::poll(&descriptor, 1, int((wait + 999999) / 1000000));
        readAnswers();
    }
    const std::int64_t deadline = now() + kLastAnswersNs;
    while (std::count(m_answered.begin(), m_answered.end(), 0) && now() < deadline && isConnected()) {
        ::poll(&descriptor, 1, 10);
        readAnswers();
    }
}

void PingProbe::send(std::uint32_t window, std::uint32_t serial)
{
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
    ping.data.data32[4] = serial;
    m_sent.push_back(now());
    m_answered.push_back(0);
    // An empty mask delivers the event to the client that made the window.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ping));
    xcb_flush(m_connection);
}

void PingProbe::readAnswers()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The top bit marks events made by SendEvent, as the answers are, so it is masked off.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto *answer = reinterpret_cast<const xcb_client_message_event_t *>(event);
            const std::uint32_t serial = answer->data.data32[4];
            // The bound guards the index, and a second answer to a serial leaves the first time
            // standing.
            if (answer->type == m_protocols && answer->data.data32[0] == m_ping && answer->data.data32[3] == kMark
                && serial < m_answered.size() && !m_answered[serial])
                m_answered[serial] = now();
        }
        std::free(event);
    }
}

PingProbe::Holds PingProbe::stop()
{
    // Taken before the join, so the wait for late answers is not charged to pings never answered:
    // sent at 100 ms, stopped at 130, such a ping counts 30.
    const std::int64_t stopped = now();
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    Holds holds;
    holds.pings = int(m_sent.size());
    bool inHold = false;
    for (std::size_t i = 0; i < m_sent.size(); ++i) {
        const double ms = double((m_answered[i] ? m_answered[i] : std::max(stopped, m_sent[i])) - m_sent[i]) / 1e6;
        holds.longestMs = std::max(holds.longestMs, ms);
        // Round trips of 40, 35, 3 and 20 ms make two holds, as only the step from not held to
        // held counts.
        const bool held = ms > kHoldMs;
        if (held && !inHold)
            ++holds.over16;
        inHold = held;
    }
    return holds;
}

} // namespace hyt::bench
