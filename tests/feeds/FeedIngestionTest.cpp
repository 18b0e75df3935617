#include "feeds/FeedIngestion.h"

#include "feeds/FeedReader.h"
#include "feeds/NewItems.h"
#include "feeds/SourceFetchLog.h"
#include "platform/NetworkFetcher.h"
#include "support/LoopbackHttpServer.h"
#include "support/RssBuilder.h"
#include "support/TempDatabase.h"
#include "support/Wait.h"

#include "support/QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace hyt;
using namespace hyt::test;

namespace {

class FeedIngestionTest : public ::testing::Test {
protected:
    // Writes a document into a file of its own; the reader takes local paths.
    QString feedFile(const QByteArray &body)
    {
        const QString path = db.folder() + QStringLiteral("/feed%1.xml").arg(++m_files);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
        return path;
    }

    TempDatabase db;
    NewItems newItems;
    NetworkFetcher fetcher;
    FeedReader reader{fetcher};
    FeedIngestion ingestion{reader, db.path(), newItems};

private:
    int m_files = 0;
};

} // namespace

TEST_F(FeedIngestionTest, ShowsASourceByAddressAndANewerRequestSupersedesAnOlder)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Response slow;
    slow.body = rssDocumentOf(QStringLiteral("slow"), 2);
    slow.delayMs = 400;
    server.setResponse(QStringLiteral("/slow.xml"), slow);
    LoopbackHttpServer::Response fast;
    fast.body = rssDocumentOf(QStringLiteral("fast"), 3);
    server.setResponse(QStringLiteral("/fast.xml"), fast);

    int slowCalls = 0;
    QList<NewsListRow> shown;
    bool done = false;
    ingestion.RssXmlPrase(server.url(QStringLiteral("/slow.xml")), QStringLiteral("1"), [&](const QList<NewsListRow> &) { ++slowCalls; });
    ingestion.RssXmlPrase(server.url(QStringLiteral("/fast.xml")), QStringLiteral("2"), [&](const QList<NewsListRow> &rows) {
        shown = rows;
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    QTest::qWait(600);
    EXPECT_EQ(slowCalls, 0);
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[2].title, QStringLiteral("fast2"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss where id='2'")).toInt(), 3);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss where id='1'")).toInt(), 0);

    bool failed = false;
    ingestion.RssXmlPrase(server.url(QStringLiteral("/missing.xml")), QStringLiteral("3"), [&](const QList<NewsListRow> &rows) {
        failed = rows.isEmpty();
    });
    EXPECT_TRUE(waitUntil([&] { return failed; }));
}

TEST_F(FeedIngestionTest, BackgroundVariantByAddressFillsTheBuffer)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Response feed;
    feed.body = rssDocumentOf(QStringLiteral("bg"), 1);
    server.setResponse(QStringLiteral("/one.xml"), feed);
    bool done = false;
    ingestion.RssXmlPrasekk(server.url(QStringLiteral("/one.xml")), QStringLiteral("4"), QStringLiteral("单条"), [&](const SourceFetchResult &) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_EQ(newItems.count(), 1);
    EXPECT_EQ(newItems.cell(NewItems::Title, 1), QStringLiteral("bg0"));
    EXPECT_EQ(newItems.cell(NewItems::SourceName, 1), QStringLiteral("单条"));
}

TEST_F(FeedIngestionTest, FullBufferStopsGrowingWhileItemsAreStillStored)
{
    for (int i = 0; i < NewItems::kMaxCount; ++i)
        newItems.append({});
    int found = -1;
    ingestion.RssXmlPrasekk(feedFile(rssDocumentOf(QStringLiteral("late"), 3)), QStringLiteral("1"), QStringLiteral("n"),
                            [&](const SourceFetchResult &fetched) { found = fetched.newItems; });
    ASSERT_TRUE(waitUntil([&] { return found >= 0; }));
    EXPECT_EQ(found, 3);
    EXPECT_EQ(newItems.count(), NewItems::kMaxCount);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss")).toInt(), 3);
}
