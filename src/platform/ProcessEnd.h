#pragma once

namespace hyt {

// How a program leaves once everything it owns (windows, the worker thread,
// the database connections) is closed: now() flushes the C streams and gives
// back `code` for main to return. On Windows it ends the process right there
// instead: unloading libstdc++ afterwards was seen to wait for ever (under
// Wine) on a lock that a thread ended by ExitProcess still held, leaving a
// program without windows running.
class ProcessEnd {
public:
    static int now(int code);
};

} // namespace hyt
