/*
 * Runs feed ingestion end to end: documents are served by a loopback HTTP server, fetched and
 * parsed through the reader, stored in the newrss table and appended to an in-memory buffer. The
 * tests then check callbacks, buffer and table against one another. Two paths are driven: a
 * collecting pass over several sources, and a single address whose rows go to a callback, where a
 * later request replaces an earlier one. Results arrive asynchronously, so a test waits on a
 * condition before it looks at them.
 */
#include "feeds/FeedIngestion.h"

#include "feeds/FeedReader.h"
#include "feeds/NewItems.h"
#include "platform/NetworkFetcher.h"
#include "support/ItemTableFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/RssBuilder.h"
#include "support/Wait.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace hyt;
using namespace hyt::test;

namespace {

// The database, the items table and stored() are not declared here and come from the base fixture;
// this class adds the network side.
class FeedIngestionTest : public ItemTableFixture {
protected:
    // One source of a pass: the bytes to serve, the id and name its items are stored under, and
    // how long the server holds the answer back.
    struct Served {
        QByteArray body;
        QString id;
        QString name;
        int delayMs = 0;
    };

    // Runs one pass over the documents, served on the loopback, and waits for
    // it: how many items of each source were new, in the order the pass told.
    QList<int> collect(const QList<Served> &documents)
    {
        std::vector<CollectingPass::Source> sources;
        for (const Served &document : documents) {
            LoopbackHttpServer::Response response;
            response.body = document.body;
            response.delayMs = document.delayMs;
            // The path is numbered before the source is pushed, so the first is /0.xml, the second
            // /1.xml, and no two sources share a response.
            const QString path = QStringLiteral("/%1.xml").arg(sources.size());
            server.setResponse(path, response);
            sources.push_back({server.url(path), document.id, document.name});
        }
        QList<int> found;
        std::vector<std::size_t> order;
        // The callback writes to found and order by reference. The pass is declared after both, so
        // it is destroyed before them.
        auto pass = ingestion.collect(std::move(sources), [&](const CollectingPass::Stored &stored) {
            order.push_back(stored.index);
            found.append(stored.found);
        });
        // Loads are all started before any waiting, so a slow first answer can arrive after the
        // second.
        for (std::size_t i = 0; i < pass->size(); ++i)
            pass->load(i);
        // Counts callbacks, not items: a source that never reports makes this wait fail.
        EXPECT_TRUE(waitUntil([&] { return found.size() == documents.size(); }));
        // Sources must report in list order, whatever order their answers came in.
        for (std::size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i], i);
        return found;
    }

    // Declaration order matters: the reader is built on the fetcher, and the ingestion on the
    // reader and the buffer, so each must exist before its user and outlive it.
    LoopbackHttpServer server;
    NewItems newItems;
    NetworkFetcher fetcher;
    FeedReader reader{fetcher};
    FeedIngestion ingestion{reader, items, newItems};
};

} // namespace

TEST_F(FeedIngestionTest, CollectAppendsNewItemsPerSourceInOrder)
{
    // This row has another source id, another link and other letter case than the item below,
    // which still counts as a duplicate by title.
    db.exec(QStringLiteral("insert into newrss (id, bt, lj) values ('5', 'already stored', 'http://x.example/')"));
    // The first source answers last; the second waits for it on the worker.
    const QList<int> found = collect({{rssDocument({{QStringLiteral("a1"), QStringLiteral("http://a.example/1"), QStringLiteral("d"), QStringLiteral("w")},
                                                   {QStringLiteral("Already Stored"), QStringLiteral("http://a.example/x"), {}, {}},
                                                   {QStringLiteral("a2"), std::nullopt, {}, {}}}),
                                       QStringLiteral("1"), QStringLiteral("源一"), 300},
                                      {rssDocument({{QStringLiteral("b1"), QStringLiteral("http://b.example/1"), {}, {}},
                                                   {QStringLiteral("b2"), QStringLiteral("http://b.example/2"), {}, {}}}),
                                       QStringLiteral("2"), QStringLiteral("源二")}});
    // The first source sends three items and one is already stored, so it reports 2, not 3.
    EXPECT_EQ(found, (QList<int>{2, 2}));
    ASSERT_EQ(newItems.count(), 4);
    // Buffer rows count from 1, and column 0 is the title.
    const QStringList titles{newItems.cell(0, 1), newItems.cell(0, 2), newItems.cell(0, 3), newItems.cell(0, 4)};
    EXPECT_EQ(titles, (QStringList{QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("b1"), QStringLiteral("b2")}));
    EXPECT_EQ(newItems.cell(NewItems::Date, 1), QStringLiteral("d"));
    EXPECT_EQ(newItems.cell(NewItems::Author, 1), QStringLiteral("w"));
    EXPECT_TRUE(newItems.cell(NewItems::Link, 2).isEmpty());
    EXPECT_EQ(newItems.cell(NewItems::SourceId, 2), QStringLiteral("1"));
    EXPECT_EQ(newItems.cell(NewItems::SourceName, 3), QStringLiteral("源二"));
    EXPECT_EQ(newItems.cell(NewItems::SourceId, 4), QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("lj"), QStringLiteral("a2")), QString());
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(bt) from (select bt from newrss order by rowid)")).toString(),
              QStringLiteral("already stored,a1,a2,b1,b2"));
}

TEST_F(FeedIngestionTest, FullBufferStopsGrowingWhileItemsAreStillStored)
{
    for (int i = 0; i < NewItems::kMaxCount; ++i)
        newItems.append({});
    // The count reported is of items new to the table, so it is 3 though none fits the buffer.
    EXPECT_EQ(collect({{rssDocumentOf(QStringLiteral("late"), 3), QStringLiteral("1"), QStringLiteral("n")}}), QList<int>{3});
    EXPECT_EQ(newItems.count(), NewItems::kMaxCount);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss")).toInt(), 3);
}

TEST_F(FeedIngestionTest, FailingStoreStillBuffersTheItems)
{
    // Without the table no insert can succeed, yet both items must reach the buffer. Titles are
    // numbered from 0, so row 2 is t1.
    db.exec(QStringLiteral("drop table newrss"));
    collect({{rssDocumentOf(QStringLiteral("t"), 2), QStringLiteral("1"), QStringLiteral("n")}});
    EXPECT_EQ(newItems.count(), 2);
    EXPECT_EQ(newItems.cell(NewItems::Title, 2), QStringLiteral("t1"));
}

TEST_F(FeedIngestionTest, ShowsASourceByAddressAndANewerRequestSupersedesAnOlder)
{
    LoopbackHttpServer::Response slow;
    slow.body = rssDocumentOf(QStringLiteral("slow"), 2);
    slow.delayMs = 2000;
    server.setResponse(QStringLiteral("/slow.xml"), slow);
    LoopbackHttpServer::Response fast;
    // Shown the same whatever its format.
    fast.body = jsonFeedDocumentOf(QStringLiteral("fast"), 3);
    server.setResponse(QStringLiteral("/fast.xml"), fast);

    int slowCalls = 0;
    QList<NewsListRow> shown;
    bool done = false;
    ingestion.RssXmlPrase(server.url(QStringLiteral("/slow.xml")), QStringLiteral("1"), [&](const QList<NewsListRow> &) { ++slowCalls; });
    // Superseded while the server holds its answer back: unfinished for certain.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(QStringLiteral("/slow.xml")) == 1; }));
    ingestion.RssXmlPrase(server.url(QStringLiteral("/fast.xml")), QStringLiteral("2"), [&](const QList<NewsListRow> &rows) {
        shown = rows;
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[2].title, QStringLiteral("fast2"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss where id='2'")).toInt(), 3);

    // The slow answer is out (or its request dropped) before the next request
    // starts: had it not been dropped, its callback would come before that one's.
    ASSERT_TRUE(waitUntil([&] { return server.inFlight() == 0; }));
    // No response was set for this path. The callback must still come, with an empty list.
    bool failed = false;
    ingestion.RssXmlPrase(server.url(QStringLiteral("/missing.xml")), QStringLiteral("3"), [&](const QList<NewsListRow> &rows) {
        failed = rows.isEmpty();
    });
    EXPECT_TRUE(waitUntil([&] { return failed; }));
    EXPECT_EQ(slowCalls, 0);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss where id='1'")).toInt(), 0);
}
