#pragma once

#include "platform/CancelToken.h"
#include "platform/TimeSlicer.h"
#include "store/HistoryQuery.h"

#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <mutex>

class QThread;

namespace hyt {

class DatabaseView;

// Runs history queries on a thread of its own over its own connection, so
// that a search of a big store never holds the thread that owns the windows.
//
// Contract:
// - start() cancels the search under way: after it returns, no row of the
//   earlier search is reported, nor its end.
// - A search reports its rows in the store's order, in slices, and then its
//   end, all on the thread that created this object, from its event loop.
//   One turn of that loop reports slices for a few milliseconds at most, so
//   other events run between them however fast the rows come.
// - Destroying it cancels the search, lets the worker thread finish its
//   current row and joins it; nothing more is reported.
class HistorySearch : public QObject {
    Q_OBJECT
public:
    explicit HistorySearch(const QString &databasePath, QObject *parent = nullptr);
    ~HistorySearch() override;

    void start(const HistoryQuery &query);
    // True from start() until its end is reported.
    bool isRunning() const { return m_running; }

    // Rows read per slice.
    static constexpr int kSliceRows = 256;
    // How long one turn of the home thread's loop may spend on slices.
    static constexpr qint64 kTurnMs = 2;

Q_SIGNALS:
    void rowsFound(const QList<HistoryQuery::Row> &rows);
    // `ok` is false when the store could not be read; `rows` counts the rows reported.
    void finished(int rows, bool ok);

private:
    struct Slice {
        CancelToken search;
        QList<HistoryQuery::Row> rows;
        bool last = false;
        bool ok = true;
    };

    void search(const CancelToken &search, const QString &select, const QList<QVariant> &binds);
    void hand(Slice slice);
    // Reports one slice; true while more are ready.
    bool deliver();

    QString m_databasePath;
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;              // lives on the worker thread
    std::unique_ptr<DatabaseView> m_view;      // worker thread only
    // The search under way, cancelled when another starts.
    CancelToken m_current;
    std::mutex m_mutex;
    std::deque<Slice> m_ready;                 // guarded by m_mutex
    bool m_running = false;
    int m_reported = 0;
    TimeSlicer m_delivery;
};

} // namespace hyt
