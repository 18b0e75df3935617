#pragma once

#include <QDeadlineTimer>
#include <QTest>
#include <QtGlobal>

#include <chrono>

namespace hyt::test {

// Runs the event loop until `done()` holds or the time is up.
template <typename Pred>
bool waitUntil(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    return QTest::qWaitFor(done, QDeadlineTimer(limit));
#else
    // Before Qt 6.7 qWaitFor takes milliseconds only.
    return QTest::qWaitFor(done, int(limit.count()));
#endif
}

} // namespace hyt::test
