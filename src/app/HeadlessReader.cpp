/*
 * Runs update passes over one database file without windows and prints what they find. Three views
 * of that file and one shared list of new items are wired into the cycle; start() loads the views
 * and starts it, and each finished pass leads to showNewItems(), which reads the shared list and
 * reports a popup opened and closed.
 */
#include "app/HeadlessReader.h"

#include <QTextStream>

namespace hyt {

HeadlessReader::HeadlessReader(const QString &databasePath, QObject *parent)
    : QObject(parent)
    , m_reader(m_fetcher)
    , m_ingestion(m_reader, m_data1, m_newItems)
    , m_cycle(m_reader, m_ingestion, m_data2, m_newItems, *this)
{
    m_data1.setDatabaseName(databasePath);
    m_data1.setRecordSource(QStringLiteral("newrss"));
    m_data2.setDatabaseName(databasePath);
    m_data2.setRecordSource(QStringLiteral("rssid"));
    m_data3.setDatabaseName(databasePath);
    m_data3.setRecordSource(QStringLiteral("csb"));
    connect(&m_cycle, &UpdateCycle::passFinished, this, &HeadlessReader::showNewItems);
}

void HeadlessReader::start()
{
    m_cycle.resetSharedState();
    m_data3.refresh();
    m_data2.refresh();
    m_data1.refresh();
    m_cycle.start();
    QTextStream(stdout) << "鸿阅台: first update in " << UpdateCycle::kFirstPassDelay / 1000 << " s\n";
}

// There is no tray here, so the picture index is dropped.
void HeadlessReader::TraySetIcon(int) {}

void HeadlessReader::showNewItems(bool found)
{
    QTextStream out(stdout);
    if (!found) {
        out << "鸿阅台: no new items\n";
        return;
    }
    // Printing stands in for the popup: shown, then closed, so the cycle goes on.
    m_cycle.popupOpened();
    m_cycle.clearPopupPending();
    // Rows count from 1, so the last row is count() itself: three items are rows 1, 2 and 3.
    for (int row = 1; row <= m_newItems.count(); ++row) {
        out << "[" << m_newItems.cell(NewItems::SourceName, row) << "] " << m_newItems.cell(NewItems::Title, row)
            << "\n    " << m_newItems.cell(NewItems::Link, row) << "\n";
    }
    out << "鸿阅台: " << m_newItems.count() << " new items\n";
    out.flush();
    m_cycle.popupClosed();
}

} // namespace hyt
