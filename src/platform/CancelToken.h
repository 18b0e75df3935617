#pragma once

#include <atomic>
#include <memory>

namespace hyt {

// Whether a job is still wanted. The one who starts a job keeps a token and
// hands copies to the job and its callbacks; they look at it before each piece
// of work and before reporting.
//
// Contract:
// - Copies share one state: cancelling any copy cancels them all, for good.
// - cancel() and cancelled() may be called from any thread.
// - A fresh token (default-constructed) is not cancelled; to start a job anew,
//   cancel the old token and make a fresh one.
class CancelToken {
public:
    CancelToken() : m_cancelled(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() const { m_cancelled->store(true); }
    bool cancelled() const { return m_cancelled->load(); }

private:
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

} // namespace hyt
