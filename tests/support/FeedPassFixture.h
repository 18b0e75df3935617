#pragma once

#include "feeds/FeedIngestion.h"
#include "feeds/FeedReader.h"
#include "feeds/NewItems.h"
#include "feeds/UpdateCycle.h"
#include "platform/NetworkFetcher.h"
#include "store/DatabaseView.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingTray.h"
#include "support/TempDatabase.h"

#include <QString>

#include <gtest/gtest.h>

namespace hyt::test {

// A whole update pass over a fresh database with no sources, fetching from a
// server on the loopback: the reader, the ingestion and the cycle.
class FeedPassFixture : public ::testing::Test {
protected:
    FeedPassFixture() = default;
    explicit FeedPassFixture(NetworkFetcher::Limits limits) : fetcher(limits) {}

    void SetUp() override
    {
        // The delivered sources live on the internet; tests use their own.
        db.exec(QStringLiteral("delete from rssid"));
        items.setDatabaseName(db.path());
        items.setRecordSource(QStringLiteral("newrss"));
        sources.setDatabaseName(db.path());
        sources.setRecordSource(QStringLiteral("rssid"));
        cycle.resetSharedState();
    }

    TempDatabase db;
    LoopbackHttpServer server;
    DatabaseView items;
    DatabaseView sources;
    NewItems newItems;
    NetworkFetcher fetcher;
    FeedReader reader{fetcher};
    FeedIngestion ingestion{reader, items, newItems};
    UpdateCycle cycle{reader, ingestion, sources, newItems};
    RecordingTray tray{cycle};
};

} // namespace hyt::test
