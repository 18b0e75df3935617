#pragma once

#include <QDeadlineTimer>
#include <QTest>

#include <chrono>

namespace hyt::test {

// Runs the event loop until `done()` holds or the time is up.
template <typename Pred>
bool waitUntil(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    return QTest::qWaitFor(done, QDeadlineTimer(limit));
}

} // namespace hyt::test
