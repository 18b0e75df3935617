// After a pass the database file alone holds it: the reader's worker moves
// the write-ahead log into the file once the pass is stored.
#include "feeds/FeedIngestion.h"

#include "feeds/FeedReader.h"
#include "feeds/NewItems.h"
#include "platform/NetworkFetcher.h"
#include "support/FileAlone.h"
#include "support/ItemTableFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/RssBuilder.h"
#include "support/Wait.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace hyt;
using namespace hyt::test;

namespace {

class PassLogTest : public ItemTableFixture {
protected:
    // A pass over `prefixes`, a source each with `count` items; true once it
    // is told home and the worker has done all it was given.
    bool pass(const QStringList &prefixes, int count)
    {
        std::vector<CollectingPass::Source> sources;
        for (const QString &prefix : prefixes) {
            LoopbackHttpServer::Response response;
            response.body = rssDocumentOf(prefix, count);
            const QString path = QStringLiteral("/%1.xml").arg(prefix);
            server.setResponse(path, response);
            sources.push_back({server.url(path), prefix, prefix});
        }
        std::size_t told = 0;
        auto collecting = ingestion.collect(std::move(sources), [&](const CollectingPass::Stored &) { ++told; });
        for (std::size_t i = 0; i < collecting->size(); ++i)
            collecting->load(i);
        if (!waitUntil([&] { return told == collecting->size(); }))
            return false;
        bool drained = false;
        reader.worker().run<int>(CancelToken(), [] { return 0; }, [&](int &) { drained = true; });
        return waitUntil([&] { return drained; });
    }

    LoopbackHttpServer server;
    NewItems newItems;
    NetworkFetcher fetcher;
    FeedReader reader{fetcher};
    FeedIngestion ingestion{reader, items, newItems};
};

} // namespace

// A window reading through the end of the second pass keeps part of it in the
// log without failing the pass; the third pass, with nothing new, moves the rest.
TEST_F(PassLogTest, TheFileAloneHoldsEachPassAndAReadOnlyDelaysIt)
{
    ASSERT_TRUE(pass({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 5));
    EXPECT_EQ(itemsInTheFileAlone(db.path()), 15);
    EXPECT_EQ(logBytes(db.path()), 0);

    const QString windowName = QStringLiteral("reading window");
    {
        QSqlDatabase window = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), windowName);
        window.setDatabaseName(db.path());
        ASSERT_TRUE(window.open());
        QSqlQuery reading(window);
        reading.setForwardOnly(true);
        ASSERT_TRUE(reading.exec(QStringLiteral("select bt from newrss")));
        ASSERT_TRUE(reading.next());
        ASSERT_TRUE(pass({QStringLiteral("d"), QStringLiteral("e")}, 4));
        EXPECT_EQ(newItems.count(), 23);
        EXPECT_GT(logBytes(db.path()), 0);
    }
    QSqlDatabase::removeDatabase(windowName);

    ASSERT_TRUE(pass({QStringLiteral("a"), QStringLiteral("d")}, 4));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss")).toInt(), 23);
    EXPECT_EQ(itemsInTheFileAlone(db.path()), 23);
    EXPECT_EQ(logBytes(db.path()), 0);
}
