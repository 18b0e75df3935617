/*
 * Fetches feeds from a local HTTP server and checks what SourceFetchLog keeps for each address:
 * the time, the items read, the new ones among them and the kind of failure. Results reach the log
 * by two routes, an UpdateCycle pass over the stored sources and a single fetch through the
 * ingestion object, and the fixture gives both the same log. The last test watches the logging
 * category instead, which means replacing process-wide Qt settings and putting them back.
 */
#include "feeds/SourceFetchLog.h"

#include "feeds/FeedsLog.h"
#include "feeds/UpdateCycle.h"
#include "platform/NetworkFetcher.h"
#include "support/FeedPassFixture.h"
#include "support/FetchFailurePrinter.h"
#include "support/LoopbackHttpServer.h"
#include "support/RssBuilder.h"
#include "support/Wait.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QSignalSpy>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace hyt;
using namespace hyt::test;

namespace {

class SourceFetchLogTest : public FeedPassFixture {
protected:
    // The limits must be small enough for the table below: a body of 10000 bytes has to count as
    // too large and a delay of 3000 ms as too slow.
    SourceFetchLogTest() : FeedPassFixture(smallLimits()) {}

    void SetUp() override
    {
        // The base class is set up first, and only then do both writers get the log. This has to
        // happen before the first fetch, or its result would not be recorded here.
        FeedPassFixture::SetUp();
        cycle.setFetchLog(&log);
        ingestion.setFetchLog(&log);
    }

    void addSource(const QString &address)
    {
        // A gx of -1 marks the source for the pass. The address is pasted between single quotes,
        // so it must not contain one itself.
        db.exec(QStringLiteral("insert into rssid (bt, lj, gx, bs) values ('s', '%1', -1, 0)").arg(address));
    }

    void runPass()
    {
        // The spy is created before the tick, so that even a pass that ends inside onTimer3() is
        // noticed.
        QSignalSpy finished(&cycle, &UpdateCycle::passFinished);
        cycle.onTimer3();
        ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
    }

    SourceFetchLog log;
};

TEST_F(SourceFetchLogTest, APassRecordsEachSourcesResultOrWhyItFailed)
{
    const QString good = serve(QStringLiteral("/good"), rssDocumentOf(QStringLiteral("新闻"), 3));
    using K = FetchFailure::Kind;
    using B = FetchFailure::Bound;
    // Each address is paired with the complete failure expected for it. A status failure carries
    // the HTTP code as well as the Qt error, while a page that arrives with status 200 but is no
    // feed has only its kind. The two limits name the bound that was hit: the announced length for
    // /huge and the time for /slow.
    const struct {
        QString address;
        FetchFailure failure;
    } failing[] = {
        {serve(QStringLiteral("/error"), "oops", 500), {K::HttpStatus, 500, QNetworkReply::InternalServerError}},
        {serve(QStringLiteral("/missing"), "gone", 404), {K::HttpStatus, 404, QNetworkReply::ContentNotFoundError}},
        {serve(QStringLiteral("/page"), "<html><body>not a feed", 200), {K::NotAFeed}},
        {serve(QStringLiteral("/huge"), QByteArray(10000, 'x'), 200), {.kind = K::TooLarge, .bound = B::AnnouncedLength}},
        {serve(QStringLiteral("/slow"), rssDocumentOf(QStringLiteral("慢"), 1), 200, 3000), {.kind = K::TimedOut, .bound = B::Time}},
        {closedAddress(), {K::Unreachable, 0, QNetworkReply::ConnectionRefusedError}},
        {QStringLiteral("ftp://127.0.0.1/feed.xml"), {K::BadAddress}},
    };
    // The working source goes in first, so the failures come after it in the same pass and must
    // leave its record untouched.
    addSource(good);
    for (const auto &source : failing)
        addSource(source.address);
    QSignalSpy recorded(&log, &SourceFetchLog::recorded);
    const QDateTime before = QDateTime::currentDateTime();

    runPass();

    // One signal per source, failed ones included: one good and seven failing make 8.
    EXPECT_EQ(recorded.size(), 1 + int(std::size(failing)));
    const auto first = log.last(good);
    ASSERT_TRUE(first.has_value());
    EXPECT_GE(first->when, before);
    EXPECT_EQ(first->itemsRead, 3);
    EXPECT_EQ(first->newItems, 3);
    EXPECT_FALSE(first->failure.failed());
    for (const auto &source : failing) {
        const auto result = log.last(source.address);
        ASSERT_TRUE(result.has_value()) << source.address.toStdString();
        EXPECT_EQ(result->failure, source.failure) << source.address.toStdString();
        EXPECT_EQ(result->itemsRead, 0);
        EXPECT_EQ(result->newItems, 0);
    }
    // An address that was never fetched has no record at all, which differs from a record with
    // zero items.
    EXPECT_FALSE(log.last(QStringLiteral("http://127.0.0.1/never")).has_value());

    // The next pass replaces the record: the same items are no longer new.
    runPass();
    // Still three items read, but none new, because the first pass already stored them.
    EXPECT_EQ(log.last(good)->itemsRead, 3);
    EXPECT_EQ(log.last(good)->newItems, 0);
}

TEST_F(SourceFetchLogTest, ShowingASourceRecordsItsFetch)
{
    const QString good = serve(QStringLiteral("/good"), rssDocumentOf(QStringLiteral("要闻"), 2));
    const QString bad = serve(QStringLiteral("/bad"), "down", 503);
    bool done = false;
    // The result arrives through the callback, so the test waits for the flag before it looks at
    // the log.
    ingestion.RssXmlPrase(good, QStringLiteral("1"), [&](const QList<NewsListRow> &) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(log.last(good)->itemsRead, 2);
    EXPECT_EQ(log.last(good)->newItems, 2);
    EXPECT_FALSE(log.last(good)->failure.failed());

    // Without this reset the flag would still be true from the first fetch, and the next wait
    // would end at once.
    done = false;
    ingestion.RssXmlPrase(bad, QStringLiteral("1"), [&](const QList<NewsListRow> &) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    const FetchFailure busy{FetchFailure::Kind::HttpStatus, 503, QNetworkReply::ServiceUnavailableError};
    EXPECT_EQ(log.last(bad)->failure, busy);
}

// Failures go to hyt.feeds, which is silent until QT_LOGGING_RULES turns it on.
// Messages come from the worker thread too.
QStringList g_messages;
// Guards g_messages. Both are globals because a Qt message handler is a plain function and cannot
// capture anything.
QMutex g_messagesLock;

void keepMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    const QMutexLocker lock(&g_messagesLock);
    // The category is put in front so that the checks can tell messages of hyt.feeds from others
    // caught by the same handler.
    g_messages << QString::fromLatin1(context.category) + QStringLiteral(": ") + message;
}

TEST_F(SourceFetchLogTest, FailuresAreLoggedOnlyWhenTheCategoryIsOn)
{
    EXPECT_FALSE(hytFeeds().isWarningEnabled());
    const QString bad = serve(QStringLiteral("/bad"), "down", 500);
    const QString page = serve(QStringLiteral("/page"), "<html>no feed");
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    // Waits until the fetch has finished, so the messages it causes are there before the next
    // check or change of settings.
    const auto show = [&](const QString &address) {
        bool done = false;
        ingestion.RssXmlPrase(address, QStringLiteral("1"), [&](const QList<NewsListRow> &) { done = true; });
        EXPECT_TRUE(waitUntil([&] { return done; }));
    };
    show(bad);
    // The fetch failed, yet with the category off nothing may be printed.
    EXPECT_EQ(g_messages, QStringList());

    QLoggingCategory::setFilterRules(QStringLiteral("hyt.*=true"));
    show(bad);
    show(page);
    // Rules and handler are put back before the checks. A failing ASSERT leaves the test at once,
    // and the settings would otherwise carry over into later tests.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    ASSERT_EQ(g_messages.size(), 2) << g_messages.join(u'\n').toStdString();
    // Status 500 ends in the fetch step, while the page sent without an error status gets as far
    // as the parser. The two messages must tell these apart.
    EXPECT_TRUE(g_messages[0].startsWith(QStringLiteral("hyt.feeds: fetch failed"))) << g_messages[0].toStdString();
    EXPECT_TRUE(g_messages[0].contains(bad));
    EXPECT_TRUE(g_messages[1].startsWith(QStringLiteral("hyt.feeds: parse failed"))) << g_messages[1].toStdString();
}

} // namespace
