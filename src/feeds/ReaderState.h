#pragma once

#include "feeds/FeedIngestion.h"
#include "feeds/NewItems.h"
#include "feeds/OpmlImports.h"
#include "feeds/SourceFetchLog.h"
#include "feeds/UpdateCycle.h"
#include "store/DatabaseView.h"

#include <QString>

namespace hyt {

class FeedReader;

// The reader's state for the whole run, without any window: the main window's
// three views on the store (items, sources, settings), NewItems, the ingestion,
// the update cycle, the last fetch of every source and the OPML imports. The owner hands it to the windows that need it.
class ReaderState {
public:
    ReaderState(FeedReader &reader, const QString &databasePath);
    ~ReaderState();
    ReaderState(const ReaderState &) = delete;
    ReaderState &operator=(const ReaderState &) = delete;

    // The load's first steps: the shared state reset, the views pointed at the
    // store and read (settings, then sources, then items).
    void open();

    DatabaseView &items() { return m_data1; }
    DatabaseView &sources() { return m_data2; }
    DatabaseView &settings() { return m_data3; }
    NewItems &newItems() { return m_newItems; }
    FeedIngestion &ingestion() { return m_ingestion; }
    UpdateCycle &cycle() { return m_cycle; }
    SourceFetchLog &fetchLog() { return m_fetchLog; }
    OpmlImports &opmlImports() { return m_opmlImports; }
    const QString &databasePath() const { return m_databasePath; }

private:
    QString m_databasePath;
    DatabaseView m_data1;   // items
    DatabaseView m_data2;   // rssid
    DatabaseView m_data3;   // csb
    NewItems m_newItems;
    SourceFetchLog m_fetchLog;
    FeedIngestion m_ingestion;
    UpdateCycle m_cycle;
    OpmlImports m_opmlImports;
};

} // namespace hyt
