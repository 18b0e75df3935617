// A pass's documents are parsed several at once and stored one at a time, in
// the order of the sources, whatever order their parses finish in.
#include "feeds/FeedIngestion.h"

#include "feeds/FeedReader.h"
#include "feeds/NewItems.h"
#include "platform/NetworkFetcher.h"
#include "support/ItemTableFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/RssBuilder.h"
#include "support/Wait.h"

#include "support/QtPrinters.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace hyt;
using namespace hyt::test;
using namespace std::chrono_literals;

namespace {

// Waits on a parse thread until `done` holds, at most `limit`.
bool holdUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = 5s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Which source of the pass an address is: the n of "/n.xml".
int sourceOf(const QString &address)
{
    return address.section(u'/', -1).section(u'.', 0, 0).toInt();
}

class PassParseTest : public ItemTableFixture {
protected:
    // What a parse of source n does before it parses; the reader's own parse after.
    using Before = std::function<void(int source)>;

    void SetUp() override
    {
        ItemTableFixture::SetUp();
        reader = std::make_unique<FeedReader>(fetcher, [this](const QByteArray &bytes, const QByteArray &charset,
                                                              const QString &address, QString *error) {
            if (before)
                before(sourceOf(address));
            auto document = FeedReader::readBytes(bytes, charset, address, error);
            ++parsed;
            return document;
        });
        ingestion = std::make_unique<FeedIngestion>(*reader, items, newItems);
    }

    std::unique_ptr<CollectingPass> start(const QList<QByteArray> &documents)
    {
        std::vector<CollectingPass::Source> sources;
        for (const QByteArray &body : documents) {
            LoopbackHttpServer::Response response;
            response.body = body;
            const int n = int(sources.size());
            const QString path = QStringLiteral("/%1.xml").arg(n);
            server.setResponse(path, response);
            sources.push_back({server.url(path), QString::number(n), QStringLiteral("源%1").arg(n)});
        }
        auto pass = ingestion->collect(std::move(sources), [this](const CollectingPass::Stored &stored) {
            told.push_back(stored.index);
            found.append(stored.found);
        });
        for (std::size_t i = 0; i < pass->size(); ++i)
            pass->load(i);
        return pass;
    }

    // Runs everything posted to the worker so far through it, and home.
    bool drainWorker()
    {
        bool drained = false;
        reader->worker().run<int>(CancelToken(), [] { return 0; }, [&](int &) { drained = true; });
        return waitUntil([&] { return drained; });
    }

    QString storedTitles()
    {
        return db.scalar(QStringLiteral("select group_concat(bt) from (select bt from newrss order by rowid)")).toString();
    }

    QStringList listedTitles() const
    {
        QStringList titles;
        for (int row = 1; row <= newItems.count(); ++row)
            titles.append(newItems.cell(NewItems::Title, row));
        return titles;
    }

    LoopbackHttpServer server;
    NewItems newItems;
    NetworkFetcher fetcher;
    Before before;
    std::atomic<int> parsed{0};
    std::unique_ptr<FeedReader> reader;
    std::unique_ptr<FeedIngestion> ingestion;
    std::vector<std::size_t> told;
    QList<int> found;
};

} // namespace

// The first source's parse waits for a later one to finish: it is
// stored first all the same, a malformed document among them stores nothing,
// and the parses after a slow one are not held up by it.
TEST_F(PassParseTest, DocumentsParsedOutOfOrderAreStoredAndListedInSourceOrder)
{
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "one core: parses cannot overlap";
    std::atomic<bool> laterParsedFirst{false};
    before = [&](int source) {
        if (source == 0)
            laterParsedFirst = holdUntil([&] { return parsed.load() >= 1; });
    };
    auto pass = start({rssDocumentOf(QStringLiteral("a"), 3), "<rss><channel><item><title>broken",
                       rssDocumentOf(QStringLiteral("c"), 2), rssDocumentOf(QStringLiteral("d"), 1)});
    ASSERT_TRUE(waitUntil([&] { return told.size() == 4; }));
    EXPECT_TRUE(laterParsedFirst.load()) << "a slow parse held up the parses after it";
    EXPECT_EQ(told, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(found, (QList<int>{3, 0, 2, 1}));
    EXPECT_EQ(listedTitles(), (QStringList{QStringLiteral("a0"), QStringLiteral("a1"), QStringLiteral("a2"),
                                           QStringLiteral("c0"), QStringLiteral("c1"), QStringLiteral("d0")}));
    EXPECT_EQ(storedTitles(), QStringLiteral("a0,a1,a2,c0,c1,d0"));
    EXPECT_EQ(newItems.cell(NewItems::SourceName, 4), QStringLiteral("源2"));
}

// The pass ends while the second source is still being parsed: it returns at
// once, and nothing of that source or of the one after it is stored or told,
// though both parses finish afterwards.
TEST_F(PassParseTest, APassEndedWhileADocumentIsParsedStoresNothingMoreAndReturnsAtOnce)
{
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "one core: parses cannot overlap";
    std::atomic<bool> held{false}, release{false};
    before = [&](int source) {
        if (source == 1) {
            held = true;
            holdUntil([&] { return release.load(); });
        }
    };
    auto pass = start({rssDocumentOf(QStringLiteral("a"), 2), rssDocumentOf(QStringLiteral("b"), 2),
                       rssDocumentOf(QStringLiteral("c"), 2)});
    ASSERT_TRUE(waitUntil([&] { return held.load() && told.size() == 1 && parsed.load() == 2; }));
    pass.reset();
    EXPECT_FALSE(release.load());
    release = true;
    ASSERT_TRUE(waitUntil([&] { return parsed.load() == 3; }));
    ASSERT_TRUE(drainWorker());
    EXPECT_EQ(told, std::vector<std::size_t>{0});
    EXPECT_EQ(storedTitles(), QStringLiteral("a0,a1"));
    EXPECT_EQ(listedTitles(), (QStringList{QStringLiteral("a0"), QStringLiteral("a1")}));
}

// The program quits while a document is parsed: the reader waits for that
// parse before its worker and its parse function go.
TEST_F(PassParseTest, TheReaderGoesOnlyAfterTheParsesUnderWayFinish)
{
    std::atomic<bool> held{false}, finished{false};
    before = [&](int) {
        held = true;
        std::this_thread::sleep_for(200ms);
        finished = true;
    };
    auto pass = start({rssDocumentOf(QStringLiteral("a"), 2)});
    ASSERT_TRUE(waitUntil([&] { return held.load(); }));
    pass.reset();
    ingestion.reset();
    reader.reset();
    EXPECT_TRUE(finished.load());
    EXPECT_TRUE(told.empty());
}
