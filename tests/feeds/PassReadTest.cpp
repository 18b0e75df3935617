/*
 * Fetches feeds from a loopback server and checks what was read, stored and logged. The first test
 * calls the reader directly to compare failure reasons. The others enter sources in the rssid
 * table, run a whole pass through the update cycle, and then look at the database, the list of new
 * items and the fetch log that SetUp attaches to the cycle. A test that runs a second pass calls
 * popupClosed before it.
 */
#include "feeds/OpmlTransfer.h"
#include "feeds/SourceFetchLog.h"
#include "support/FeedPassFixture.h"
#include "support/FetchFailurePrinter.h"
#include "support/QtPrinters.h"
#include "support/RssBuilder.h"
#include "support/TimeZoneScope.h"
#include "support/Wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using namespace hyt;
using namespace hyt::test;

namespace {

using Response = LoopbackHttpServer::Response;

// Sets only status and body; tests that need an entity tag, headers or a delay set them on the
// returned value before handing it to the server.
Response answer(int status, const QByteArray &body)
{
    Response r;
    r.status = status;
    r.body = body;
    return r;
}

// Turns the asynchronous read into a blocking call. The first callback passes the FeedRead on
// unchanged, the second moves it into the local result, and the wait ends once that is filled or
// 30 seconds have gone by.
FeedRead readForPass(FeedReader &reader, const QString &address)
{
    std::optional<FeedRead> result;
    // The second callback writes to result by reference. The ticket is declared after result and
    // so is destroyed first, while that variable still exists.
    auto ticket = reader.readForPass<FeedRead>(
        address, [](FeedRead &read) { return std::move(read); }, [&](FeedRead &read) { result = std::move(read); });
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 30s)) << address.toStdString();
    // A timeout has already been recorded as a failure above; the default FeedRead lets the caller
    // go on to its next address instead of using an empty optional.
    return result.value_or(FeedRead{});
}

// A pass over the sources a test enters, each source's fetch recorded.
class PassRead : public FeedPassFixture {
protected:
    void SetUp() override
    {
        FeedPassFixture::SetUp();
        cycle.setFetchLog(&log);
    }

    // Both values are placed between single quotes in the statement, so neither may contain one.
    // The two-argument arg() fills both places at once, so a "%2" inside the name is not replaced
    // in turn.
    void addSource(const QString &name, const QString &path)
    {
        db.exec(QStringLiteral("insert into rssid (bt, lj, gx) values ('%1', '%2', -1)").arg(name, server.url(path)));
    }

    // Runs one pass to its end; whether it found anything new.
    bool runPass()
    {
        // The spy has to exist before the pass starts, or a signal emitted during onTimer3 would
        // be missed.
        QSignalSpy finished(&cycle, &UpdateCycle::passFinished);
        cycle.onTimer3();
        EXPECT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
        // The expectation above does not stop the function, so emptiness is checked again before
        // the first argument of the first signal is read.
        return !finished.isEmpty() && finished.first().first().toBool();
    }

    SourceFetchLog log;
};

} // namespace

// Each address fails in its own way, and the whole FetchFailure is compared, not just its kind.
// The path /nothing is never given a response, which is how the 404 arises.
TEST_F(PassRead, SaysWhatKindOfFailureLeftNothingRead)
{
    server.setResponse(QStringLiteral("/500"), answer(500, "oops"));
    server.setResponse(QStringLiteral("/page"), answer(200, "<html><body><p>不是订阅源<br></body></html>"));
    // Unlike /page, whose br is never closed, this document is well-formed XML, so the expected
    // failure differs from that one in wellFormed.
    server.setResponse(QStringLiteral("/xhtml"), answer(200, "<html xmlns='http://www.w3.org/1999/xhtml'><p>页</p></html>"));
    server.setResponse(QStringLiteral("/big"), answer(200, QByteArray(8192, 'x')));
    Response late = answer(200, rssDocumentOf(QStringLiteral("t"), 2));
    late.delayMs = 2000;
    server.setResponse(QStringLiteral("/late"), late);
    // The inner server lives just long enough to be given a port. Once it is destroyed nothing
    // listens there, and a connection is refused.
    quint16 closedPort = 0;
    {
        LoopbackHttpServer closed;
        closedPort = closed.port();
    }
    NetworkFetcher::Limits limits;
    // The 8192 byte body of /big is twice this limit, and the expected bound shows that the
    // announced length is what rules it out.
    limits.maxBytes = 4096;
    // The /late answer is held for 2000 ms, well past this limit, so the time bound is what ends
    // it.
    limits.timeout = 300ms;
    NetworkFetcher impatient(limits);
    FeedReader impatientReader(impatient);

    using K = FetchFailure::Kind;
    const std::pair<QString, FetchFailure> cases[] = {
        {server.url(QStringLiteral("/500")), {K::HttpStatus, 500, QNetworkReply::InternalServerError}},
        {server.url(QStringLiteral("/nothing")), {K::HttpStatus, 404, QNetworkReply::ContentNotFoundError}},
        {server.url(QStringLiteral("/page")), {K::NotAFeed}},
        {server.url(QStringLiteral("/xhtml")), {.kind = K::NotAFeed, .wellFormed = true}},
        {server.url(QStringLiteral("/big")), {.kind = K::TooLarge, .bound = FetchFailure::Bound::AnnouncedLength}},
        {server.url(QStringLiteral("/late")), {.kind = K::TimedOut, .bound = FetchFailure::Bound::Time}},
        {QStringLiteral("http://127.0.0.1:%1/feed").arg(closedPort), {K::Unreachable, 0, QNetworkReply::ConnectionRefusedError}},
    };
    for (const auto &[address, reason] : cases) {
        const FeedRead read = readForPass(impatientReader, address);
        EXPECT_FALSE(read.document.has_value()) << address.toStdString();
        EXPECT_FALSE(read.unchanged);
        EXPECT_EQ(read.failure, reason) << address.toStdString();
    }
}

TEST_F(PassRead, SecondPassOverUnchangedFeedsStoresNothingAndReportsNothing)
{
    for (int i = 0; i < 3; ++i) {
        Response feed = answer(200, rssDocumentOf(QStringLiteral("源%1-").arg(i), 5));
        // The quotes are part of an entity tag, which is why the header checked below reads
        // "rev-1" with its quotes.
        feed.etag = "\"rev-" + QByteArray::number(i) + '"';
        const QString path = QStringLiteral("/feed%1").arg(i);
        server.setResponse(path, feed);
        addSource(QStringLiteral("源%1").arg(i), path);
    }

    EXPECT_TRUE(runPass());
    EXPECT_EQ(newItems.count(), 15);
    cycle.popupClosed();
    // Someone deletes the stored items: a full read would store them again, a 304 cannot.
    db.exec(QStringLiteral("delete from newrss"));

    // The items are gone from the table, so a false result here shows that the feeds were not read
    // in full again.
    EXPECT_FALSE(runPass());
    EXPECT_EQ(newItems.count(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss")).toInt(), 0);
    EXPECT_TRUE(server.lastRequestHead(QStringLiteral("/feed1")).contains("If-None-Match: \"rev-1\""));
    // Unchanged is a successful read of the same items, none of them new.
    const auto last = log.last(server.url(QStringLiteral("/feed1")));
    ASSERT_TRUE(last.has_value());
    // The count of five is reported although the second answer carried no items.
    EXPECT_EQ(last->itemsRead, 5);
    EXPECT_EQ(last->newItems, 0);
    EXPECT_FALSE(last->failure.failed());
}

TEST_F(PassRead, EachPassRecordsEverySourcesFetchExceptOnesHeldBack)
{
    server.setResponse(QStringLiteral("/ok"), answer(200, rssDocumentOf(QStringLiteral("ok-"), 4)));
    server.setResponse(QStringLiteral("/page"), answer(200, "<html><p>no feed</html>"));
    Response busy = answer(503, "busy");
    // The value is in seconds, so the source is held back for an hour, far longer than the time
    // between the two passes.
    busy.headers = {{"Retry-After", "3600"}};
    server.setResponse(QStringLiteral("/busy"), busy);
    for (const char *path : {"/ok", "/page", "/busy"})
        addSource(QStringLiteral("源"), QLatin1String(path));
    // Looks a record up by the same address that addSource stored. A source without a record gives
    // a default SourceFetchResult, so the comparison fails instead of the test reading an empty
    // optional.
    const auto last = [&](const char *path) { return log.last(server.url(QLatin1String(path))).value_or(SourceFetchResult{}); };

    runPass();
    EXPECT_EQ(last("/ok").itemsRead, 4);
    EXPECT_EQ(last("/ok").newItems, 4);
    EXPECT_TRUE(last("/ok").when.isValid());
    EXPECT_EQ(last("/page").failure.kind, FetchFailure::Kind::NotAFeed);
    const FetchFailure busy503{FetchFailure::Kind::HttpStatus, 503, QNetworkReply::ServiceUnavailableError};
    EXPECT_EQ(last("/busy").failure, busy503);
    // Kept to show that the second pass leaves the record of a held back source as it was, time
    // included.
    const QDateTime refused = last("/busy").when;

    cycle.popupClosed();
    runPass();
    EXPECT_EQ(server.requestCount(QStringLiteral("/busy")), 1);
    EXPECT_EQ(last("/busy").when, refused);
    EXPECT_EQ(last("/busy").failure, busy503);
    // The four items are already stored by the first pass, so zero here also shows that /ok got a
    // new record while /busy did not.
    EXPECT_EQ(last("/ok").newItems, 0);
}

// Sources added by address, or imported from an OPML list: the entries of an
// Atom feed and the items of an RSS 1.0 document or a JSON Feed are stored
// like an RSS 2.0 channel's, each with its day.
TEST_F(PassRead, AtomRss1AndJsonFeedSourcesAreStoredLikeRss2Ones)
{
    // The day of a time such as 2026-12-22T09:00:00Z can depend on the local zone; in this one it
    // is 17:00 on the same day.
    const TimeZoneScope zone("Asia/Shanghai");
    const auto fixture = [](const char *name) {
        QFile file(QStringLiteral(HYT_FIXTURES_DIR "/feeds/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The final query lists every stored item of every source, so the table has to start empty.
    db.exec(QStringLiteral("delete from newrss"));
    server.setResponse(QStringLiteral("/atom"), answer(200, fixture("atom-gbk-declared.xml")));
    server.setResponse(QStringLiteral("/rdf"), answer(200, fixture("rss1-gb2312-declared.xml")));
    addSource(QStringLiteral("A"), QStringLiteral("/atom"));
    addSource(QStringLiteral("R"), QStringLiteral("/rdf"));
    Response json = answer(200, fixture("jsonfeed-1.1.json"));
    // A charset means nothing to JSON.
    json.headers = {{"Content-Type", "application/feed+json; charset=gbk"}};
    server.setResponse(QStringLiteral("/json"), json);
    QTemporaryDir dir;
    QFile opml(dir.filePath(QStringLiteral("list.opml")));
    ASSERT_TRUE(opml.open(QIODevice::WriteOnly));
    opml.write("<opml version=\"2.0\"><body><outline type=\"rss\" text=\"J\" xmlUrl=\""
               + server.url(QStringLiteral("/json")).toUtf8() + "\"/></body></opml>");
    // Closing writes out what is still buffered, so the import, which gets the file by name, finds
    // the whole list.
    opml.close();
    ASSERT_EQ(OpmlTransfer::importFile(db.path(), opml.fileName()).added, 1);

    ASSERT_TRUE(runPass());
    // In SQL, joining text with null gives null, so a missing day is replaced by "-" to keep its
    // row readable. Ordering by rowid also checks that sources are stored in turn: A, R, then J.
    // The untitled JSON item takes the first sixty characters of its text and an ellipsis as
    // title, and an item with no fields at all still gets a row.
    EXPECT_EQ(db.joined(QStringLiteral("select r.bt || '|' || n.bt || '|' || n.lj || '|' || n.rq || '|' || n.zz || '|' "
                                       "|| ifnull(n.rqday, '-') from newrss n join rssid r on r.id = n.id order by n.rowid")),
              QStringLiteral("A|第一条 <b>经济</b> &amp; 增长|http://news.example/atom/1.html|2026-12-22T08:00:00+08:00|记者甲|2026-12-22\n"
                             "A|第二条：“引号” & 'single'|http://news.example/other/2.html|2026-12-22T09:00:00Z|编辑部|2026-12-22\n"
                             "A|第三条 粗体|http://elsewhere.example/3|2026-12-22T10:00:00+08:00|编辑部|2026-12-22\n"
                             "A|第四条|http://news.example/atom/4.html||编辑部|-\n"
                             "R|第一条：经济增长|http://news.example/1|2026-12-22T08:00:00+08:00|记者甲|2026-12-22\n"
                             "R|第二条 <b>“引号”</b>|http://news.example/2|||-\n"
                             "J|JSON 第一条 <b>经济</b> &amp; 增长|http://news.example/json/1.html|2026-12-22T08:00:00+08:00|记者甲|2026-12-22\n"
                             "J|第二条没有标题，只有正文：正文很长很长，读者只看开头的六十个字，后面的字都用省略号代替，不在新闻列表里显示出来。读者点开…"
                             "|http://elsewhere.example/2|2026-12-22T01:00:00Z|编辑部|2026-12-22\n"
                             "J|第三条|http://news.example/other/3.html||记者丙|-\n"
                             "J|||||-"));
}
