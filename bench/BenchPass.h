#pragma once

#include "feeds/FeedIngestion.h"
#include "feeds/FeedReader.h"
#include "feeds/NewItems.h"
#include "feeds/UpdateCycle.h"
#include "platform/NetworkFetcher.h"
#include "store/DatabaseView.h"

#include <QEventLoop>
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

    // Waits until the worker has done all it was given: a pass's log moves
    // into the file after its last source is told.
    void settle()
    {
        QEventLoop loop;
        reader.worker().run<int>(CancelToken(), [] { return 0; }, [&](int &) { loop.quit(); });
        loop.exec();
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
