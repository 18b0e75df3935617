#include "feeds/FeedWorker.h"

#include "store/DatabaseView.h"

#include <QObject>
#include <QThread>

namespace hyt {

namespace {

// Passes move the log themselves when they end; this only bounds it through
// long runs of writes in between (a first sync): a pass of 50,000 new items
// leaves about 4,000 pages.
constexpr int kBackstopLogPages = 10000;

} // namespace

FeedWorker::FeedWorker()
    : m_home(std::make_unique<QObject>())
    , m_thread(QThread::create([this] { loop(); }))
{
    m_thread->setObjectName(QStringLiteral("feed worker"));
    m_thread->start();
}

FeedWorker::~FeedWorker()
{
    stop();
    // What never ran is dropped here, on the home thread, with its callbacks;
    // results still on their way home go with m_home.
    m_tasks.clear();
    m_home.reset();
}

void FeedWorker::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread->wait();
}

void FeedWorker::post(const CancelToken &token, std::function<void()> work, std::function<void()> done)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back({token, std::move(work), std::move(done)});
    }
    m_wake.notify_one();
}

void FeedWorker::loop()
{
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
            if (m_stop)
                break;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        if (!task.token.cancelled())
            task.work();
        task.work = nullptr;
        deliver(task);
    }
    // The connections were opened on this thread and must be closed on it.
    m_views.clear();
}

void FeedWorker::deliver(Task &task)
{
    // The callback travels home inside the queued call and is destroyed there.
    QMetaObject::invokeMethod(
        m_home.get(),
        [token = task.token, done = std::move(task.done)] {
            if (!token.cancelled())
                done();
        },
        Qt::QueuedConnection);
}

DatabaseView &FeedWorker::view(const QString &databasePath, const QString &table)
{
    Q_ASSERT(isWorkerThread());
    std::unique_ptr<DatabaseView> &view = m_views[{databasePath, table}];
    if (!view) {
        view = std::make_unique<DatabaseView>();
        view->setDatabaseName(databasePath);
        view->setRecordSource(table);
        view->setAutoCheckpoint(kBackstopLogPages);
    }
    return *view;
}

bool FeedWorker::isWorkerThread() const
{
    return QThread::currentThread() == m_thread.get();
}

} // namespace hyt
