/*
 * Runs one update pass and then one direct RssXmlPrase call on a database file made immutable. The
 * file is filled while still writable, then copied, and only the copy is opened through the two
 * views. The two items the loopback server offers must turn up in newItems, in the fetch log and
 * in the rows given to the callback.
 */
#include "feeds/FeedIngestion.h"
#include "feeds/FeedReader.h"
#include "feeds/NewItems.h"
#include "feeds/SourceFetchLog.h"
#include "feeds/UpdateCycle.h"
#include "platform/NetworkFetcher.h"
#include "store/DatabaseView.h"
#include "support/LoopbackHttpServer.h"
#include "support/ReadOnlyCopy.h"
#include "support/RecordingTray.h"
#include "support/RssBuilder.h"
#include "support/TempDatabase.h"
#include "support/Wait.h"

#include <QSignalSpy>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>

using namespace hyt;
using namespace hyt::test;

namespace {

// The reader's database on read-only media: its sources are still read and
// fetched and what they bring is shown, though nothing can be stored.
TEST(ReadOnlyStore, SourcesAreFetchedAndTheirItemsShown)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Response feed;
    feed.body = rssDocumentOf(QStringLiteral("只读"), 2);
    server.setResponse(QStringLiteral("/feed.xml"), feed);
    std::unique_ptr<ReadOnlyCopy> media;
    {
        TempDatabase db;
        db.exec(QStringLiteral("delete from rssid"));
        db.exec(QStringLiteral("insert into rssid (bt, lj, gx, bs) values ('光盘', '%1', -1, 0)").arg(server.url(QStringLiteral("/feed.xml"))));
        // Moves committed rows from the write-ahead log into the main file before it is copied;
        // otherwise the source row might exist only in the log beside it.
        db.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
        media = std::make_unique<ReadOnlyCopy>(db.path());
    }
    // Without the lock, writes could succeed and the test would prove nothing about read-only
    // media.
    if (!media->locked())
        GTEST_SKIP() << "this file system cannot make files immutable";

    DatabaseView items, sources;
    items.setDatabaseName(media->path());
    items.setRecordSource(QStringLiteral("newrss"));
    sources.setDatabaseName(media->path());
    sources.setRecordSource(QStringLiteral("rssid"));
    NewItems newItems;
    NetworkFetcher fetcher;
    FeedReader reader{fetcher};
    FeedIngestion ingestion{reader, items, newItems};
    UpdateCycle cycle{ingestion, sources, newItems};
    RecordingTray tray{cycle};
    SourceFetchLog log;
    cycle.setFetchLog(&log);
    cycle.resetSharedState();

    QSignalSpy finished(&cycle, &UpdateCycle::passFinished);
    cycle.onTimer3();
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(newItems.count(), 2);
    const auto fetched = log.last(server.url(QStringLiteral("/feed.xml")));
    ASSERT_TRUE(fetched.has_value());
    EXPECT_EQ(fetched->itemsRead, 2);
    EXPECT_FALSE(fetched->failure.failed());

    QList<NewsListRow> shown;
    // Kept apart from shown, so that a callback with no rows also ends the wait and fails on the
    // size check instead of timing out.
    bool done = false;
    ingestion.RssXmlPrase(server.url(QStringLiteral("/feed.xml")), QStringLiteral("1"), [&](const QList<NewsListRow> &rows) {
        shown = rows;
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(shown.size(), 2);
}

} // namespace
