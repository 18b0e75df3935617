/*
 * Drives the update cycle by calling its timer handlers directly, so no test has to sit out the
 * real intervals of 1, 10 and 61 seconds. Sources go into the rssid table, mostly with addresses
 * on a loopback HTTP server; a tick starts a pass, and passFinished reports whether it found
 * something new. The outcome is then read from the newrss table, the newItems list, the popup flag
 * and the state of the timers. A counter that begins at 1 decides which onTimer2 tick starts a
 * pass, so tests of regular passes send four idle ticks before the one that counts.
 */
#include "feeds/UpdateCycle.h"

#include "feeds/KeywordFeed.h"
#include "feeds/NewItems.h"
#include "support/FeedPassFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/RssBuilder.h"
#include "support/Wait.h"

#include <QSignalSpy>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace hyt;
using namespace hyt::test;

namespace {

class UpdateCycleTest : public FeedPassFixture {
protected:
    // Serves the body at the path and adds a source row that points there, with gx at -1 so that a
    // pass reads it. The delay holds the answer back, which lets a test act while the pass is
    // still running; the status lets a well-formed body arrive with an error.
    void addSource(const QString &name, const QString &path, const QByteArray &body, int delayMs = 0, int status = 200)
    {
        LoopbackHttpServer::Response response;
        response.body = body;
        response.delayMs = delayMs;
        response.status = status;
        server.setResponse(path, response);
        addSourceRow(QStringLiteral("'%1'").arg(name), QStringLiteral("'%1'").arg(server.url(path)), -1);
    }

    // Name and address are pieces of SQL, not plain values: the caller brings the quotes, and can
    // so write null as well as a quoted text. Both go in through one arg call, so a place marker
    // inside the name is not filled by the address.
    void addSourceRow(const QString &nameSql, const QString &addressSql, int gx)
    {
        db.exec(QStringLiteral("insert into rssid (bt, lj, gx, bs) values (%1, %2, %3, 0)").arg(nameSql, addressSql).arg(gx));
    }

    // Runs one pass through the given tick and waits for it to end.
    bool passThrough(void (UpdateCycle::*tick)())
    {
        // The spy has to exist before the tick: a pass with nothing to fetch could end inside the
        // handler, and a signal sent before the spy is connected would be lost.
        QSignalSpy finished(&cycle, &UpdateCycle::passFinished);
        (cycle.*tick)();
        // False can mean a pass that ended without new items or a wait that ran out. A test that
        // expects false needs a second check, such as the timers or the request count, to tell
        // them apart.
        if (!waitUntil([&] { return !finished.isEmpty(); }))
            return false;
        return finished.first().first().toBool();
    }
};

} // namespace

TEST_F(UpdateCycleTest, TimersMatchTheCycle)
{
    EXPECT_EQ(cycle.Timer1().interval(), 1000);
    EXPECT_EQ(cycle.Timer2().interval(), 61000);
    EXPECT_EQ(cycle.Timer3().interval(), 10000);
    EXPECT_FALSE(cycle.Timer1().isActive());
    EXPECT_FALSE(cycle.Timer2().isActive());
    cycle.start();
    EXPECT_TRUE(cycle.Timer3().isActive());
    // The counter stands at 1, not 0. Four ticks raise it to 5, and the tick after those starts
    // the first regular pass.
    EXPECT_EQ(cycle.Timer2Ticks(), 1);
    EXPECT_EQ(cycle.PopupPending(), 0);
}

// A coarse timer may fire up to 5 % early or late: the first pass came 9.7 to 10.6 s after start.
TEST_F(UpdateCycleTest, CycleTimersArePrecise)
{
    for (QTimer *timer : {&cycle.Timer1(), &cycle.Timer2(), &cycle.Timer3()})
        EXPECT_EQ(timer->timerType(), Qt::PreciseTimer) << timer->objectName().toStdString();
}

TEST_F(UpdateCycleTest, FirstPassWithoutMarkedSourcesStartsTheCycle)
{
    addSource(QStringLiteral("not marked"), QStringLiteral("/off.xml"), rssDocumentOf(QStringLiteral("off"), 2));
    // addSource marks what it adds, so the mark is taken off again here; with gx at 0 the pass has
    // nothing to fetch.
    db.exec(QStringLiteral("update rssid set gx = 0"));
    cycle.start();
    EXPECT_FALSE(passThrough(&UpdateCycle::onTimer3));
    // Even a pass that finds nothing hands over from Timer3 to Timer2. Without that, an empty
    // first pass would be the last one.
    EXPECT_FALSE(cycle.Timer3().isActive());
    EXPECT_TRUE(cycle.Timer2().isActive());
    EXPECT_FALSE(cycle.Timer1().isActive());
    EXPECT_EQ(cycle.PopupPending(), 0);
    EXPECT_EQ(server.totalRequests(), 0);
    EXPECT_TRUE(tray.shown.isEmpty());
}

TEST_F(UpdateCycleTest, FirstPassStoresInSourceOrderThenWaitsForThePopup)
{
    // The first source answers last; its items still come first.
    addSource(QStringLiteral("慢源"), QStringLiteral("/slow.xml"), rssDocumentOf(QStringLiteral("slow"), 2), 300);
    addSource(QStringLiteral("快源"), QStringLiteral("/fast.xml"), rssDocumentOf(QStringLiteral("fast"), 2));
    cycle.start();
    EXPECT_TRUE(passThrough(&UpdateCycle::onTimer3));
    // Rows of newItems count from 1: slow0 and slow1 take rows 1 and 2, fast0 and fast1 rows 3 and
    // 4, although the slow answer was held back for 300 ms.
    ASSERT_EQ(newItems.count(), 4);
    EXPECT_EQ(newItems.cell(NewItems::Title, 1), QStringLiteral("slow0"));
    EXPECT_EQ(newItems.cell(NewItems::SourceName, 2), QStringLiteral("慢源"));
    EXPECT_EQ(newItems.cell(NewItems::Title, 3), QStringLiteral("fast0"));
    EXPECT_EQ(newItems.cell(NewItems::SourceName, 4), QStringLiteral("快源"));
    // group_concat promises no order of its own, so the inner select lines the rows up as they
    // were inserted.
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(bt) from (select bt from newrss order by rowid)")).toString(),
              QStringLiteral("slow0,slow1,fast0,fast1"));
    // -1 says that a popup is waiting to be shown, 0 that none is.
    EXPECT_EQ(cycle.PopupPending(), -1);
    EXPECT_TRUE(cycle.Timer1().isActive());
    EXPECT_TRUE(cycle.Timer2().isActive()) << "the passes go on while the popup waits";
    EXPECT_FALSE(cycle.Timer3().isActive());

    // Blinking alternates the looks, starting with the alternate one.
    cycle.onTimer1();
    cycle.onTimer1();
    // An odd number of blinks leaves the alternate look up, so the 0 checked after popupOpened
    // shows the icon being put back and not a blink that happened to end there.
    cycle.onTimer1();
    EXPECT_EQ(tray.shown, (QList<int>{1, 0, 1}));

    cycle.clearPopupPending();
    cycle.popupOpened();
    EXPECT_FALSE(cycle.Timer1().isActive());
    EXPECT_FALSE(cycle.Timer2().isActive());
    EXPECT_EQ(tray.shown.last(), 0);
    // Closing empties the list the popup has shown, restarts Timer2 and leaves the blink phase at
    // 1, ready to begin with the alternate look again. upperRow reads 1 even now that the list is
    // empty, so it can't stand in for count().
    cycle.popupClosed();
    EXPECT_TRUE(cycle.Timer2().isActive());
    EXPECT_FALSE(cycle.Timer1().isActive());
    EXPECT_EQ(newItems.count(), 0);
    EXPECT_EQ(newItems.upperRow(), 1);
    EXPECT_EQ(cycle.BlinkPhase(), 1);
}

TEST_F(UpdateCycleTest, RegularPassesComeOnTheFifthThenEveryFourthTick)
{
    // The server hands out the same two items throughout, so the later passes do fetch the feed
    // but report nothing new.
    addSource(QStringLiteral("源"), QStringLiteral("/feed.xml"), rssDocumentOf(QStringLiteral("same"), 2));
    ASSERT_TRUE(passThrough(&UpdateCycle::onTimer3));
    cycle.popupClosed();
    ASSERT_EQ(server.totalRequests(), 1);

    for (int tick = 0; tick < 4; ++tick)
        cycle.onTimer2();
    EXPECT_EQ(cycle.Timer2Ticks(), 5);
    // A tick starts its pass at once, or not at all.
    EXPECT_FALSE(cycle.passRunning());
    EXPECT_EQ(server.totalRequests(), 1);
    EXPECT_FALSE(passThrough(&UpdateCycle::onTimer2));   // the fifth tick: nothing new
    EXPECT_EQ(server.totalRequests(), 2);
    // The tick that starts a pass leaves the counter at 2, not 1. Three more ticks bring it to 5
    // and the fourth starts the next pass, hence five ticks the first time and four after that.
    EXPECT_EQ(cycle.Timer2Ticks(), 2);
    EXPECT_TRUE(cycle.Timer2().isActive());

    for (int tick = 0; tick < 3; ++tick)
        cycle.onTimer2();
    EXPECT_FALSE(passThrough(&UpdateCycle::onTimer2));
    EXPECT_EQ(server.totalRequests(), 3);
}

TEST_F(UpdateCycleTest, ARegularPassThatFindsItemsBlinksAndTheCycleGoesOn)
{
    addSource(QStringLiteral("源"), QStringLiteral("/feed.xml"), rssDocumentOf(QStringLiteral("old"), 1));
    ASSERT_TRUE(passThrough(&UpdateCycle::onTimer3));
    cycle.clearPopupPending();
    cycle.popupClosed();
    ASSERT_TRUE(cycle.Timer2().isActive());

    LoopbackHttpServer::Response fresh;
    fresh.body = rssDocumentOf(QStringLiteral("new"), 1);
    // Swapping the response changes the feed between two passes: old0 is stored already, new0 is
    // not, so the next pass has one item to report.
    server.setResponse(QStringLiteral("/feed.xml"), fresh);
    for (int tick = 0; tick < 4; ++tick)
        cycle.onTimer2();
    EXPECT_TRUE(passThrough(&UpdateCycle::onTimer2));
    EXPECT_TRUE(cycle.Timer2().isActive()) << "the cycle stopped while the popup waits";
    EXPECT_TRUE(cycle.Timer1().isActive());
    EXPECT_EQ(cycle.PopupPending(), -1);
}

// A busy feed that rolls over while nobody passes over the tray icon: every
// item it published meanwhile is stored and waits for the popup.
TEST_F(UpdateCycleTest, WhileThePopupWaitsThePassesGoOnStoring)
{
    addSource(QStringLiteral("源"), QStringLiteral("/feed.xml"), rssDocumentOf(QStringLiteral("early"), 2));
    ASSERT_TRUE(passThrough(&UpdateCycle::onTimer3));
    ASSERT_EQ(cycle.PopupPending(), -1);
    ASSERT_TRUE(cycle.Timer2().isActive()) << "no pass runs until the popup is shown";

    LoopbackHttpServer::Response rolled;
    // The rolled document no longer holds early0 and early1, so they survive in what the first
    // pass stored and nowhere else.
    rolled.body = rssDocumentOf(QStringLiteral("late"), 2);
    server.setResponse(QStringLiteral("/feed.xml"), rolled);
    for (int tick = 0; tick < 4; ++tick)
        cycle.onTimer2();
    EXPECT_TRUE(passThrough(&UpdateCycle::onTimer2));
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(bt) from (select bt from newrss order by rowid)")).toString(),
              QStringLiteral("early0,early1,late0,late1"));
    // The waiting list grows instead of being replaced: two rows from the first pass, then late0
    // as row 3.
    ASSERT_EQ(newItems.count(), 4);
    EXPECT_EQ(newItems.cell(NewItems::Title, 3), QStringLiteral("late0"));
    EXPECT_EQ(cycle.PopupPending(), -1);
    EXPECT_TRUE(cycle.Timer1().isActive());
    EXPECT_TRUE(cycle.Timer2().isActive());

    cycle.clearPopupPending();
    cycle.popupOpened();
    EXPECT_FALSE(cycle.Timer2().isActive());
    EXPECT_FALSE(cycle.Timer1().isActive());
    cycle.popupClosed();
    EXPECT_EQ(newItems.count(), 0);
    EXPECT_EQ(cycle.PopupPending(), 0);
    EXPECT_FALSE(cycle.Timer1().isActive());
}

// The popup opens while a pass is under way: it lists what it found, the pass
// stores on, and what the pass added waits for the popup's next showing.
TEST_F(UpdateCycleTest, ItemsOfAPassUnderWayWhenThePopupOpenedWaitForTheNextShowing)
{
    addSource(QStringLiteral("源"), QStringLiteral("/feed.xml"), rssDocumentOf(QStringLiteral("first"), 1));
    ASSERT_TRUE(passThrough(&UpdateCycle::onTimer3));
    addSource(QStringLiteral("慢源"), QStringLiteral("/slow.xml"), rssDocumentOf(QStringLiteral("slow"), 2), 300);
    for (int tick = 0; tick < 4; ++tick)
        cycle.onTimer2();
    // passThrough would not do here, since the popup has to open between the start of the pass and
    // its end. The 300 ms delay of the second source keeps that gap open.
    QSignalSpy finished(&cycle, &UpdateCycle::passFinished);
    cycle.onTimer2();
    ASSERT_TRUE(cycle.passRunning());
    cycle.clearPopupPending();
    cycle.popupOpened();
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(newItems.count(), 3);
    EXPECT_EQ(cycle.PopupPending(), 0) << "a second popup was asked for while one is open";
    EXPECT_FALSE(cycle.Timer1().isActive()) << "the icon blinks beside the open popup";
    EXPECT_FALSE(cycle.Timer2().isActive());

    cycle.popupClosed();
    // Closing drops the one row that was there when the popup opened and moves the other two up,
    // so slow0 goes from row 2 to row 1. Because rows are left over, the close asks for a new
    // popup and starts the blinking again.
    ASSERT_EQ(newItems.count(), 2);
    EXPECT_EQ(newItems.cell(NewItems::Title, 1), QStringLiteral("slow0"));
    EXPECT_EQ(newItems.cell(NewItems::SourceName, 2), QStringLiteral("慢源"));
    EXPECT_EQ(newItems.upperRow(), 2);
    EXPECT_EQ(cycle.PopupPending(), -1);
    EXPECT_TRUE(cycle.Timer1().isActive());
    EXPECT_TRUE(cycle.Timer2().isActive());
}

TEST_F(UpdateCycleTest, TickDuringAPassOnlyRaisesTheCounter)
{
    addSource(QStringLiteral("源"), QStringLiteral("/slow.xml"), rssDocumentOf(QStringLiteral("s"), 1), 300);
    for (int tick = 0; tick < 5; ++tick)
        cycle.onTimer2();
    // The fifth tick started this pass and left the counter at 2; the two ticks below raise it to
    // 4 while the request is still held.
    ASSERT_TRUE(cycle.passRunning());
    cycle.onTimer2();
    cycle.onTimer2();
    EXPECT_EQ(cycle.Timer2Ticks(), 4);
    EXPECT_EQ(cycle.PopupPending(), 0);
    ASSERT_TRUE(waitUntil([&] { return !cycle.passRunning(); }));
    EXPECT_EQ(server.totalRequests(), 1);
    EXPECT_EQ(cycle.PopupPending(), -1);
    // Timer2 was not running before, as the ticks are called by hand and no first pass took place;
    // the end of a regular pass does not start it.
    EXPECT_FALSE(cycle.Timer2().isActive());
}

TEST_F(UpdateCycleTest, BrokenSourcesAddNothingAndThePassGoesOn)
{
    // The broken rows all stand before the good one, so an item from the good source proves that
    // the pass got beyond each of them.
    addSourceRow(QStringLiteral("null"), QStringLiteral("'%1'").arg(server.url(QStringLiteral("/nameless.xml"))), -1);
    addSourceRow(QStringLiteral("'no address'"), QStringLiteral("null"), -1);
    // The body behind status 500 is a valid feed of two items, so the status alone has to keep
    // them out.
    addSource(QStringLiteral("error"), QStringLiteral("/500.xml"), rssDocumentOf(QStringLiteral("err"), 2), 0, 500);
    // The title is complete but the document breaks off right after it; nothing read up to the
    // break may be stored.
    addSource(QStringLiteral("malformed"), QStringLiteral("/bad.xml"), QByteArray("<rss><channel><item><title>x</title>"));
    addSourceRow(QStringLiteral("'unreachable'"), QStringLiteral("'http://127.0.0.1:1/feed.xml'"), -1);
    addSource(QStringLiteral("good"), QStringLiteral("/good.xml"), rssDocumentOf(QStringLiteral("good"), 1));
    EXPECT_TRUE(passThrough(&UpdateCycle::onTimer3));
    EXPECT_EQ(newItems.count(), 1);
    EXPECT_EQ(newItems.cell(NewItems::SourceName, 1), QStringLiteral("good"));
    EXPECT_EQ(server.requestCount(QStringLiteral("/nameless.xml")), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss")).toInt(), 1);
}

TEST_F(UpdateCycleTest, NewItemsWithAnEmptyFirstLinkStillCount)
{
    // The first item has no link at all. The popup must be asked for because items were found, not
    // because the first row has a link to show.
    addSource(QStringLiteral("源"), QStringLiteral("/nolink.xml"),
              rssDocument({{QStringLiteral("no link"), std::nullopt, {}, {}},
                           {QStringLiteral("with link"), QStringLiteral("http://a.example/"), {}, {}}}));
    EXPECT_TRUE(passThrough(&UpdateCycle::onTimer3));
    EXPECT_EQ(cycle.PopupPending(), -1);
    EXPECT_TRUE(cycle.Timer1().isActive());
}

TEST_F(UpdateCycleTest, SourceTickedAfterStartTakesPartInTheNextPass)
{
    addSource(QStringLiteral("later"), QStringLiteral("/later.xml"), rssDocumentOf(QStringLiteral("later"), 1));
    db.exec(QStringLiteral("update rssid set gx = 0"));
    EXPECT_FALSE(passThrough(&UpdateCycle::onTimer3));

    sources.setRecordSource(QStringLiteral("rssid"));
    ASSERT_TRUE(sources.findFirst(QStringLiteral("bt"), QStringLiteral("later")));
    ASSERT_TRUE(sources.edit());
    // The mark is written as 1 here and as -1 by addSource; both put a source into the pass. It is
    // found without a restart, so the table has to be read afresh for each pass.
    sources.setValue(QStringLiteral("gx"), 1);
    ASSERT_TRUE(sources.update());
    for (int tick = 0; tick < 4; ++tick)
        cycle.onTimer2();
    EXPECT_TRUE(passThrough(&UpdateCycle::onTimer2));
    EXPECT_EQ(newItems.cell(NewItems::Title, 1), QStringLiteral("later0"));
}

TEST_F(UpdateCycleTest, WithoutADatabaseThePassFindsNothing)
{
    // The file does not exist. The pass must still end and start Timer2, or the cycle would stand
    // still from here on.
    sources.setDatabaseName(db.folder() + QStringLiteral("/missing.mdb"));
    EXPECT_FALSE(passThrough(&UpdateCycle::onTimer3));
    EXPECT_TRUE(cycle.Timer2().isActive());
    EXPECT_EQ(cycle.PopupPending(), 0);
}

// Whatever tick comes while a pass runs, no second pass starts beside it.
TEST_F(UpdateCycleTest, NoPassStartsWhileOneStillRuns)
{
    addSource(QStringLiteral("源"), QStringLiteral("/slow.xml"), rssDocumentOf(QStringLiteral("s"), 1), 500);
    db.exec(QStringLiteral("update rssid set gx = -1"));
    QSignalSpy finished(&cycle, &UpdateCycle::passFinished);
    cycle.onTimer3();
    ASSERT_TRUE(cycle.passRunning());
    cycle.onTimer3();
    // Nine ticks cover the fifth and the ninth, the two on which a regular pass would fall due if
    // none were running.
    for (int tick = 0; tick < 9; ++tick)
        cycle.onTimer2();
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
    // A pass begun beside the first, or after it for the ticks that came
    // meanwhile, would still be running, or its request still be held.
    QCoreApplication::processEvents();
    EXPECT_FALSE(cycle.passRunning());
    EXPECT_TRUE(waitUntil([&] { return server.inFlight() == 0; }));
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(server.requestCount(QStringLiteral("/slow.xml")), 1);
    EXPECT_EQ(newItems.count(), 1);
}

// An empty name is a name: only a null one keeps a source out of the pass.
TEST_F(UpdateCycleTest, ASourceWithAnEmptyNameIsStillFetched)
{
    LoopbackHttpServer::Response response;
    response.body = rssDocumentOf(QStringLiteral("e"), 1);
    server.setResponse(QStringLiteral("/empty.xml"), response);
    addSourceRow(QStringLiteral("''"), QStringLiteral("'%1'").arg(server.url(QStringLiteral("/empty.xml"))), -1);
    EXPECT_TRUE(passThrough(&UpdateCycle::onTimer3));
    EXPECT_EQ(server.requestCount(QStringLiteral("/empty.xml")), 1);
    ASSERT_EQ(newItems.count(), 1);
    // Null and empty strings compare equal in Qt, so this holds whichever of the two the cell
    // returns.
    EXPECT_EQ(newItems.cell(NewItems::SourceName, 1), QString());
}

// A keyword source is stored as typed and read with its word percent-encoded:
// "C#" must not lose its "#" to a fragment, nor "A&B" its "&B" to another key.
TEST_F(UpdateCycleTest, KeywordSourcesAreReadWithTheWholeWordEncoded)
{
    const struct {
        QString keyword;
        QString word;
    } cases[] = {
        {QStringLiteral("C#"), QStringLiteral("titleC%23")},
        {QStringLiteral("股市 A&B"), QStringLiteral("title%E8%82%A1%E5%B8%82%20A%26B")},
    };
    const QString tail = QStringLiteral("&tn=newsrss&sr=0&cl=2&rn=20&ct=0");
    int n = 0;
    for (const auto &c : cases) {
        LoopbackHttpServer::Response response;
        // The counter gives each feed its own title, kw0-0 and kw1-0. Identical items from two
        // sources would be stored once and spoil the count of 2 below.
        response.body = rssDocumentOf(QStringLiteral("kw%1-").arg(n++), 1);
        // The response is registered under the path with its whole query, so a word cut at # or &
        // would ask for a different address and leave the count for this one at 0.
        server.setResponse(QStringLiteral("/ns?word=") + c.word + tail, response);
        const QString stored = KeywordFeed::address(server.url(QStringLiteral("/ns")), c.keyword, true);
        addSourceRow(QStringLiteral("'%1'").arg(c.keyword), QStringLiteral("'%1'").arg(stored), -1);
    }
    EXPECT_TRUE(passThrough(&UpdateCycle::onTimer3));
    for (const auto &c : cases)
        EXPECT_EQ(server.requestCount(QStringLiteral("/ns?word=") + c.word + tail), 1) << c.word.toStdString();
    EXPECT_EQ(newItems.count(), 2);
}

TEST_F(UpdateCycleTest, ManySourcesAreSetOutFiftyAtATurnOfTheEventLoop)
{
    // 120 sources need three turns: 50, 50 and 20. They all serve the same single item, so 120
    // loads leave one new row.
    constexpr int kSources = 120;
    for (int i = 0; i < kSources; ++i)
        addSource(QStringLiteral("源%1").arg(i), QStringLiteral("/f%1.xml").arg(i), rssDocumentOf(QStringLiteral("同"), 1));
    QSignalSpy finished(&cycle, &UpdateCycle::passFinished);

    cycle.onTimer3();
    // The tick returns to the event loop after the first fifty.
    EXPECT_EQ(counted.passLoads, 50);
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(counted.passLoads, kSources);
    EXPECT_EQ(newItems.count(), 1);
}
