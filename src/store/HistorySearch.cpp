/*
 * Runs each query on a worker thread and brings its rows back to the home thread through a queue
 * of slices. start() posts search() to the worker, which fills slices and passes them to hand();
 * deliver() takes them off one at a time and emits the signals. The two threads share the queue
 * under a mutex, and each slice carries its search's token, so leftovers of a replaced search can
 * be told apart.
 */
#include "store/HistorySearch.h"

#include "store/DatabaseView.h"

#include <QSqlRecord>
#include <QThread>

#include <utility>

namespace hyt {

HistorySearch::HistorySearch(const QString &databasePath, QObject *parent)
    : QObject(parent)
    , m_databasePath(databasePath)
    , m_thread(new QThread)
    , m_context(new QObject)
    , m_delivery({.turn = std::chrono::milliseconds(kTurnMs)}, [this] { return deliver(); })
{
    m_thread->setObjectName(QStringLiteral("history search"));
    m_context->moveToThread(m_thread);
    m_thread->start();
}

HistorySearch::~HistorySearch()
{
    m_current.cancel();
    // The view's connection belongs to the worker thread: it is closed there.
    QMetaObject::invokeMethod(m_context, [this] { m_view.reset(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_context;
    delete m_thread;
}

void HistorySearch::start(const HistoryQuery &query)
{
    m_current.cancel();
    m_current = CancelToken();
    {
        const std::lock_guard lock(m_mutex);
        // Cancelling comes before this lock: hand() tests the token under the same mutex, so an
        // old slice is either cleared here or refused there.
        m_ready.clear();
    }
    m_running = true;
    m_reported = 0;
    // The token is captured by value because m_current is replaced by the next start() while the
    // worker may still be reading.
    QMetaObject::invokeMethod(
        m_context, [this, token = m_current, select = query.selectText(), binds = query.binds()] { search(token, select, binds); },
        Qt::QueuedConnection);
}

// Worker thread.
void HistorySearch::search(const CancelToken &token, const QString &select, const QList<QVariant> &binds)
{
    if (token.cancelled())
        return;
    if (!m_view) {
        m_view = std::make_unique<DatabaseView>();
        m_view->setDatabaseName(m_databasePath);
    }
    Slice slice{token, {}, false, true};
    const bool ok = m_view->readEach(select, binds, [&](const QSqlRecord &record) {
        if (token.cancelled())
            return false;
        slice.rows.append(HistoryQuery::rowOf(record));
        if (slice.rows.size() == kSliceRows)
            hand(std::exchange(slice, Slice{token, {}, false, true}));
        return true;
    });
    // The last slice goes out even when empty, as it carries the end: 512 rows give two slices of
    // 256 and an empty one.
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
        if (slice.search.cancelled())
            return;
        wake = m_ready.empty();
        m_ready.push_back(std::move(slice));
    }
    // A turn from a timer, not a posted call: posted calls can follow one
    // another with no timer or input event in between.
    if (wake)
        QMetaObject::invokeMethod(&m_delivery, &TimeSlicer::wake, Qt::QueuedConnection);
}

// Home thread.
bool HistorySearch::deliver()
{
    Slice slice;
    {
        const std::lock_guard lock(m_mutex);
        if (m_ready.empty())
            return false;
        slice = std::move(m_ready.front());
        m_ready.pop_front();
    }
    if (!slice.search.cancelled()) {
        m_reported += int(slice.rows.size());
        if (!slice.rows.isEmpty())
            Q_EMIT rowsFound(slice.rows);
        // Tested again because a slot on rowsFound may have called start(), whose new state this
        // end must not overwrite.
        if (slice.last && !slice.search.cancelled()) {
            m_running = false;
            Q_EMIT finished(m_reported, slice.ok);
        }
    }
    const std::lock_guard lock(m_mutex);
    return !m_ready.empty();
}

} // namespace hyt
