#include "feeds/FeedWorker.h"

#include "feeds/FeedReader.h"
#include "platform/NetworkFetcher.h"
#include "support/RssBuilder.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace hyt;
using namespace hyt::test;
using namespace std::chrono_literals;

namespace {

// Waits on the calling thread until `done` holds, at most `limit`.
template <typename Pred>
bool spinUntil(Pred done, std::chrono::milliseconds limit = 5s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace

TEST(FeedWorker, JobsRunInOrderOffTheHomeThreadAndAnswerHomeInOrder)
{
    FeedWorker worker;
    CancelToken client, dropped;
    QThread *const home = QThread::currentThread();
    std::vector<int> ran;   // written by the worker thread only, read after the last answer
    std::vector<int> answered;
    bool offHome = true, answeredAtHome = true;
    for (int i = 0; i < 6; ++i) {
        const CancelToken &poster = i == 3 ? dropped : client;
        worker.run<int>(
            poster,
            [&, i] {
                offHome = offHome && QThread::currentThread() != home && worker.isWorkerThread();
                ran.push_back(i);
                return i * 10;
            },
            [&](int &result) {
                answeredAtHome = answeredAtHome && QThread::currentThread() == home;
                answered.push_back(result);
            });
        if (i == 3)
            dropped.cancel();
    }
    ASSERT_TRUE(waitUntil([&] { return answered.size() == 5; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(answered, (std::vector<int>{0, 10, 20, 40, 50}));
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 4, 5}));
    EXPECT_TRUE(offHome);
    EXPECT_TRUE(answeredAtHome);
}

// Closing the program during a pass: the job under way finishes, the rest
// never start, and no answer comes to an owner that is going away.
TEST(FeedWorker, ACancelAfterTheJobRanButBeforeItsAnswerCameHomeDropsTheAnswer)
{
    FeedWorker worker;
    const CancelToken gone;
    const CancelToken staying;
    std::atomic<bool> ran{false};
    bool goneAnswered = false;
    bool stayingAnswered = false;
    worker.run<int>(gone, [&] { ran = true; return 1; }, [&](int &) { goneAnswered = true; });
    // The home event loop does not run meanwhile: the answer waits in its queue.
    ASSERT_TRUE(spinUntil([&] { return ran.load(); }));
    gone.cancel();
    worker.run<int>(staying, [] { return 2; }, [&](int &) { stayingAnswered = true; });
    // Answers come home in order: once the later one is in, the earlier one was handled.
    ASSERT_TRUE(waitUntil([&] { return stayingAnswered; }));
    EXPECT_FALSE(goneAnswered);
}

TEST(FeedWorker, DestroyingItLetsTheRunningJobFinishAndDropsTheRest)
{
    std::atomic<bool> started{false}, release{false}, finished{false};
    std::atomic<int> laterJobs{0};
    int answers = 0;
    auto worker = std::make_unique<FeedWorker>();
    CancelToken client;
    worker->run<int>(
        client,
        [&] {
            started = true;
            spinUntil([&] { return release.load(); });
            finished = true;
            return 1;
        },
        [&](int &) { ++answers; });
    for (int i = 0; i < 3; ++i)
        worker->run<int>(client, [&] { return ++laterJobs; }, [&](int &) { ++answers; });
    ASSERT_TRUE(spinUntil([&] { return started.load(); }));
    std::thread releaser([&] {
        std::this_thread::sleep_for(50ms);
        release = true;
    });
    worker.reset();
    EXPECT_TRUE(finished.load());
    releaser.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(laterJobs.load(), 0);
    EXPECT_EQ(answers, 0);
}

// A document that takes long to parse holds up the worker, never the thread
// that owns the windows: its timers keep firing meanwhile.
TEST(FeedWorker, TheEventLoopKeepsRunningTimersWhileASlowDocumentIsParsed)
{
    constexpr int kTicks = 20;
    std::atomic<int> ticks{0};
    std::atomic<bool> ticksSeenWhileParsing{false};
    const FeedReader::Parse slowParse = [&](const QByteArray &bytes, const QByteArray &charset, const QString &address,
                                            QString *error) {
        ticksSeenWhileParsing = spinUntil([&] { return ticks.load() >= kTicks; });
        return FeedReader::readBytes(bytes, charset, address, error);
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slow.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rssDocumentOf(QStringLiteral("慢"), 3));
    file.close();

    NetworkFetcher fetcher;
    FeedReader reader(fetcher, slowParse);
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] { ++ticks; });
    probe.start();

    std::optional<RssDocument> read;
    bool done = false;
    auto ticket = reader.readToAdd(path, [&](FeedReader::Added added) {
        read = std::move(added.document);
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(ticksSeenWhileParsing.load());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->items.size(), 3);
}

// The session's end stops the worker ahead of its destruction: the job under
// way finishes before stop() returns, and nothing posted then or later runs.
TEST(FeedWorker, StoppingItFinishesTheRunningJobAndRunsNothingAfter)
{
    std::atomic<bool> started{false}, finished{false};
    std::atomic<int> laterJobs{0};
    FeedWorker worker;
    CancelToken client;
    worker.run<int>(
        client,
        [&] {
            started = true;
            std::this_thread::sleep_for(50ms);
            finished = true;
            return 1;
        },
        [](int &) {});
    worker.run<int>(client, [&] { return ++laterJobs; }, [](int &) {});
    ASSERT_TRUE(spinUntil([&] { return started.load(); }));
    worker.stop();
    EXPECT_TRUE(finished.load());
    worker.run<int>(client, [&] { return ++laterJobs; }, [](int &) {});
    worker.stop();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(laterJobs.load(), 0);
}
