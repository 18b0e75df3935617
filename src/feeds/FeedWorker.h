#pragma once

#include "platform/CancelToken.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class QObject;
class QThread;

namespace hyt {

class DatabaseView;

// The one thread on which feed documents are stored, and decoded and parsed
// unless they are a pass's (ParsePool parses those), so that no document ever
// holds up the thread that owns the windows and no two stores contend.
//
// Contract:
// - Jobs run one at a time, in the order they were posted, on the worker
//   thread; each job's `done` is then called with its result on the thread
//   that created the worker, from its event loop, in the same order. A job
//   and its inputs are destroyed on the worker thread, `done` on the home one.
// - A job posted under a token that has been cancelled is skipped, and a
//   cancelled token's `done` is never called. A job already running finishes.
// - Destroying the worker skips the jobs not yet started, lets the running
//   one finish, closes the worker's database views on the worker thread and
//   joins it. No `done` is called any more.
// - stop() does the same ahead of time, for an ending the system may cut
//   short: jobs posted after it never run and their `done` is never called.
class FeedWorker {
public:
    FeedWorker();
    ~FeedWorker();
    FeedWorker(const FeedWorker &) = delete;
    FeedWorker &operator=(const FeedWorker &) = delete;

    template <typename Result>
    void run(const CancelToken &token, std::function<Result()> job, std::function<void(Result &)> done)
    {
        auto result = std::make_shared<std::optional<Result>>();
        post(token, [job = std::move(job), result] { *result = job(); },
             [done = std::move(done), result] {
                 if (*result && done)
                     done(**result);
             });
    }

    // A view on `table` of the database file, kept open for the worker's
    // lifetime. Worker thread only: a connection belongs to its thread. Its
    // commits move the write-ahead log into the file only past a log far
    // larger than a pass writes: a pass moves it once, when it ends.
    DatabaseView &view(const QString &databasePath, const QString &table);

    // True on the worker thread.
    bool isWorkerThread() const;

    // Home thread only. Idempotent; the destructor stops the worker too.
    void stop();

private:
    struct Task {
        CancelToken token;
        std::function<void()> work;
        std::function<void()> done;
    };

    void post(const CancelToken &token, std::function<void()> work, std::function<void()> done);
    void loop();
    void deliver(Task &task);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    bool m_stop = false;

    std::map<std::pair<QString, QString>, std::unique_ptr<DatabaseView>> m_views;
    std::unique_ptr<QObject> m_home;
    std::unique_ptr<QThread> m_thread;
};

} // namespace hyt
