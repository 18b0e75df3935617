/*
 * Runs a history query on a worker thread and brings its rows back in slices. start() posts
 * search() to the worker, which queues slices in m_ready through hand(). hand() starts a
 * zero-interval timer on the home thread, whose deliver() empties the queue there. Every slice
 * carries the generation of its search, so raising m_generation makes both threads drop what
 * belongs to an earlier one.
 */
#include "store/HistorySearch.h"

#include "store/DatabaseView.h"

#include <QElapsedTimer>
#include <QSqlRecord>
#include <QThread>

#include <utility>

namespace hyt {

HistorySearch::HistorySearch(const QString &databasePath, QObject *parent)
    : QObject(parent)
    , m_databasePath(databasePath)
    , m_thread(new QThread)
    , m_context(new QObject)
{
    m_thread->setObjectName(QStringLiteral("history search"));
    // m_context has no parent because Qt refuses to move an object that has one to another thread.
    m_context->moveToThread(m_thread);
    m_thread->start();
    m_nextTurn.setSingleShot(true);
    m_nextTurn.setInterval(0);
    connect(&m_nextTurn, &QTimer::timeout, this, &HistorySearch::deliver);
}

HistorySearch::~HistorySearch()
{
    // Makes a search under way stop at its next row; the blocking call below is queued behind it
    // and would otherwise wait for the whole result.
    ++m_generation;
    // The view's connection belongs to the worker thread: it is closed there.
    QMetaObject::invokeMethod(m_context, [this] { m_view.reset(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_context;
    delete m_thread;
}

void HistorySearch::start(const HistoryQuery &query)
{
    const int generation = ++m_generation;
    {
        const std::lock_guard lock(m_mutex);
        m_ready.clear();
    }
    m_running = true;
    m_reported = 0;
    QMetaObject::invokeMethod(
        m_context, [this, generation, select = query.selectText(), binds = query.binds()] { search(generation, select, binds); },
        Qt::QueuedConnection);
}

// Worker thread.
void HistorySearch::search(int generation, const QString &select, const QList<QVariant> &binds)
{
    if (cancelled(generation))
        return;
    // Made on the worker at the first search that gets this far, because a Qt SQL connection may
    // be used only on the thread that created it. Later searches reuse it.
    if (!m_view) {
        m_view = std::make_unique<DatabaseView>();
        m_view->setDatabaseName(m_databasePath);
    }
    Slice slice{generation, {}, false, true};
    const bool ok = m_view->readEach(select, binds, [&](const QSqlRecord &record) {
        if (cancelled(generation))
            return false;
        slice.rows.append(HistoryQuery::rowOf(record));
        // 600 rows go out as 256, 256 and a last slice of 88; 512 rows as two full slices and an
        // empty last one that only carries the end.
        if (slice.rows.size() == kSliceRows)
            hand(std::exchange(slice, Slice{generation, {}, false, true}));
        return true;
    });
    slice.last = true;
    slice.ok = ok;
    hand(std::move(slice));
}

// Worker thread. A slice of a cancelled search goes nowhere.
void HistorySearch::hand(Slice slice)
{
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        // Checked under the lock: start() raises the generation before it clears the queue, so a
        // stale slice is either refused here or cleared there.
        if (cancelled(slice.generation))
            return;
        // Only a slice entering an empty queue needs to wake the home thread; otherwise a wake-up
        // is pending or deliver() is still at work.
        wake = m_ready.empty();
        m_ready.push_back(std::move(slice));
    }
    if (wake)
        QMetaObject::invokeMethod(&m_nextTurn, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

// Home thread. Slices that came meanwhile wait for the next turn of the loop.
void HistorySearch::deliver()
{
    QElapsedTimer spent;
    spent.start();
    while (spent.elapsed() < kTurnMs) {
        Slice slice;
        {
            const std::lock_guard lock(m_mutex);
            if (m_ready.empty())
                return;
            slice = std::move(m_ready.front());
            m_ready.pop_front();
        }
        if (cancelled(slice.generation))
            continue;
        m_reported += int(slice.rows.size());
        if (!slice.rows.isEmpty())
            Q_EMIT rowsFound(slice.rows);
        // Checked again because a slot connected to rowsFound may have called start(); the old end
        // must not clear the new search's m_running.
        if (slice.last && !cancelled(slice.generation)) {
            m_running = false;
            Q_EMIT finished(m_reported, slice.ok);
        }
    }
    // The time is used up and slices may remain. If none do, the next turn returns at once.
    m_nextTurn.start();
}

} // namespace hyt
