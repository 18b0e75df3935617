/*
 * Wires the reader's shared state together, with one NewItems and one fetch log serving both the
 * ingestion and the cycle, and opens the store's tables on request.
 */
#include "feeds/ReaderState.h"

#include "feeds/FeedReader.h"
#include "store/ItemTable.h"
#include "store/SettingsTable.h"
#include "store/SourceTable.h"

namespace hyt {

ReaderState::ReaderState(FeedReader &reader, const QString &databasePath)
    : m_databasePath(databasePath)
    , m_ingestion(reader, m_data1, m_newItems)
    , m_cycle(m_ingestion, m_data2, m_newItems)
    , m_opmlImports(&reader.worker(), databasePath)
{
    m_ingestion.setFetchLog(&m_fetchLog);
    m_cycle.setFetchLog(&m_fetchLog);
}

ReaderState::~ReaderState() = default;

void ReaderState::open()
{
    m_cycle.resetSharedState();
    // The tables below read through these views, so the database name has to be set first.
    for (DatabaseView *view : {&m_data1, &m_data2, &m_data3})
        view->setDatabaseName(m_databasePath);
    SettingsTable(m_data3).open();
    SourceTable(m_data2).open();
    ItemTable(m_data1).open();
}

} // namespace hyt
