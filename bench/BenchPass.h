#pragma once

#include "feeds/FeedIngestion.h"
#include "feeds/FeedReader.h"
#include "feeds/NewItems.h"
#include "feeds/UpdateCycle.h"
#include "platform/NetworkFetcher.h"
#include "store/DatabaseView.h"

#include <QString>

namespace hyt::bench {

// Everything an update pass over one database file needs; no tray shows its blink.
class BenchPass {
public:
    explicit BenchPass(const QString &databasePath)
    {
        items.setDatabaseName(databasePath);
        items.setRecordSource(QStringLiteral("newrss"));
        sources.setDatabaseName(databasePath);
        sources.setRecordSource(QStringLiteral("rssid"));
    }

    DatabaseView items;
    DatabaseView sources;
    NewItems newItems;
    NetworkFetcher fetcher;
    FeedReader reader{fetcher};
    FeedIngestion ingestion{reader, items, newItems};
    UpdateCycle cycle{ingestion, sources, newItems};
};

} // namespace hyt::bench
