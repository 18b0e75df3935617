#pragma once

#include "feeds/FeedWorker.h"

#include <QObject>
#include <QString>

namespace hyt {

// The OPML imports the user starts, for the whole run: each runs on the feeds'
// worker (after the documents already queued there) under a client of this
// object's own, so closing the window that started it neither skips nor
// stops it, and its report waits until it is taken: by the window that lists
// the sources, now or the next time it opens.
//
// Contract:
// - One import at a time: start() refuses another while one runs.
// - finished() is emitted on the home thread once the import is over, stored
//   or refused; its report is then waiting. Without a worker start() runs the
//   import at once and emits finished() before it returns.
// - Destroying this object lets a running import finish; it is no longer
//   reported.
class OpmlImports : public QObject {
    Q_OBJECT
public:
    OpmlImports(FeedWorker *worker, const QString &databasePath, QObject *parent = nullptr);
    ~OpmlImports() override;

    bool start(const QString &opmlPath);
    bool running() const { return m_running; }
    // The report of the last import finished since the last take; empty when none.
    QString takeReport();

Q_SIGNALS:
    void finished();

private:
    void done(const QString &report);

    FeedWorker *m_worker;
    QString m_databasePath;
    CancelToken m_client;
    bool m_running = false;
    QString m_report;
};

} // namespace hyt
