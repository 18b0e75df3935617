#pragma once

#include "platform/CancelToken.h"

#include <QThreadPool>

#include <functional>

namespace hyt {

// The threads on which a pass's documents are decoded and parsed: as many as
// the machine has cores, at most four, so that the parses of documents that
// arrive together overlap and one slow document never holds up the others.
// What they parse goes on to the one feed worker that stores it.
//
// Contract:
// - run() may be called from any thread. Jobs start in the order posted, as
//   threads come free, and may finish in any order.
// - A job whose token is cancelled before it starts is dropped unrun. A job
//   already running finishes; it looks at its token itself when it hands on.
// - Destroying the pool drops the jobs not started and waits for the running
//   ones, so no job outlives what its owner gave it.
class ParsePool {
public:
    ParsePool();
    ~ParsePool();
    ParsePool(const ParsePool &) = delete;
    ParsePool &operator=(const ParsePool &) = delete;

    void run(const CancelToken &token, std::function<void()> job);

    int threads() const { return m_pool.maxThreadCount(); }

private:
    QThreadPool m_pool;
};

} // namespace hyt
