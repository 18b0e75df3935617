/*
 * Runs one import at a time, on the worker or at once, and holds its report until taken.
 */
#include "feeds/OpmlImports.h"

#include "feeds/OpmlTransfer.h"

#include <utility>

namespace hyt {

OpmlImports::OpmlImports(FeedWorker *worker, const QString &databasePath, QObject *parent)
    : QObject(parent)
    , m_worker(worker)
    , m_databasePath(databasePath)
{
}

OpmlImports::~OpmlImports()
{
    m_client.cancel();
}

bool OpmlImports::start(const QString &opmlPath)
{
    if (m_running)
        return false;
    m_running = true;
    // The job holds copies of both paths and not `this`, so it can outlive this object.
    std::function<QString()> job = [database = m_databasePath, opmlPath] {
        return OpmlTransfer::importReport(OpmlTransfer::importFile(database, opmlPath));
    };
    if (!m_worker)
        done(job());
    else
        m_worker->run<QString>(m_client, std::move(job), [this](QString &report) { done(report); });
    return true;
}

QString OpmlImports::takeReport()
{
    return std::exchange(m_report, {});
}

void OpmlImports::done(const QString &report)
{
    // State is settled before the signal, so a slot can take the report or start another import.
    m_running = false;
    m_report = report;
    Q_EMIT finished();
}

} // namespace hyt
