#include "platform/TimeSlicer.h"

#include "support/Wait.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

using namespace hyt;
using namespace hyt::test;

namespace {

void spinFor(qint64 nanoseconds)
{
    QElapsedTimer spent;
    spent.start();
    while (spent.nsecsElapsed() < nanoseconds) {
    }
}

} // namespace

// Work that keeps coming: each turn holds the loop for its few milliseconds,
// other timers run between turns, and work handed in at once (also from inside
// a step) is done after the work that was waiting, in order.
TEST(TimeSlicer, TurnsHoldTheLoopBrieflyAndKeepTheWorkInOrder)
{
    std::deque<int> work;
    std::vector<int> done;
    int ticks = 0;
    std::vector<int> ticksAtStep;
    TimeSlicer *slicer = nullptr;
    TimeSlicer slices({.turn = std::chrono::milliseconds(2)}, [&] {
        if (work.empty())
            return false;
        spinFor(500000);
        done.push_back(work.front());
        work.pop_front();
        ticksAtStep.push_back(ticks);
        if (done.size() == 50) {
            work.push_back(1000);
            slicer->runNow();
        }
        return !work.empty();
    });
    slicer = &slices;
    QTimer other;
    other.setInterval(0);
    QObject::connect(&other, &QTimer::timeout, [&] { ++ticks; });
    other.start();
    for (int i = 0; i < 100; ++i)
        work.push_back(i);

    slices.runNow();
    ASSERT_FALSE(done.empty()) << "runNow took no turn inside the call";
    ASSERT_TRUE(waitUntil([&] { return work.empty() && !slices.isWaiting(); }));
    work.push_back(1001);
    slices.runNow();
    ASSERT_TRUE(waitUntil([&] { return work.empty(); }));

    std::vector<int> expected;
    for (int i = 0; i < 100; ++i)
        expected.push_back(i);
    expected.push_back(1000);
    expected.push_back(1001);
    EXPECT_EQ(done, expected);
    // A turn of 2 ms takes five half-millisecond steps at most; a slow machine takes fewer.
    int run = 0;
    for (std::size_t i = 0; i < ticksAtStep.size(); ++i) {
        run = i > 0 && ticksAtStep[i] == ticksAtStep[i - 1] ? run + 1 : 1;
        EXPECT_LE(run, 5) << "step " << i;
    }
}

// The last piece of work may end its owner, and the slicer with it.
TEST(TimeSlicer, AStepMayDestroyTheSlicer)
{
    int steps = 0;
    std::unique_ptr<TimeSlicer> slicer;
    slicer = std::make_unique<TimeSlicer>(TimeSlicer::Pace{.turn = std::chrono::milliseconds(50)}, [&] {
        ++steps;
        slicer.reset();
        return true;
    });
    bool turned = false;
    QObject::connect(slicer.get(), &TimeSlicer::turned, [&] { turned = true; });
    slicer->wake();
    ASSERT_TRUE(waitUntil([&] { return steps > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(turned);
}
