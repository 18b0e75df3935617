/*
 * Drives the history query window against a temporary database. addItem() and addMany() write the
 * items, window() creates the window, and query() fills in the criteria, presses the button and
 * reads back the titles listed. window() has to come before control(), row() or query(), as those
 * look inside the current window. The button's click returns when its query has ended but lets
 * events through meanwhile; the tests with many rows use timers and the list's rowsInserted signal
 * to act in the middle of a running query. Opened and marked links are collected by the recording
 * opener, and the date box is also tested by itself.
 */
#include "views/HistoryWindow.h"
#include "views/DayEdit.h"

#include "store/DatabaseView.h"
#include "store/HistorySearch.h"
#include "store/ItemTable.h"
#include "views/ItemOpener.h"
#include "support/QtPrinters.h"
#include "support/TempDatabase.h"
#include "support/Wait.h"
#include "support/SkinProbe.h"
#include "support/ShownCaption.h"
#include "skin/Skin.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace hyt;
using namespace hyt::test;

namespace {

// Records the calls and marks the item viewed in the store, as the main window does.
class RecordingOpener : public ItemOpener {
public:
    // Opens its own view on the items table, so a mark goes into the same database the window
    // queries.
    explicit RecordingOpener(const QString &databasePath)
    {
        m_items.setDatabaseName(databasePath);
        m_items.setRecordSource(QStringLiteral("newrss"));
    }
    // Both kinds of call share one list, told apart by their prefix, so a test can check that
    // opening comes before marking.
    void OpenLink(const QString &link) override { calls << QStringLiteral("open ") + link; }
    void MarkItemRead(const QString &link) override
    {
        calls << QStringLiteral("mark ") + link;
        ItemTable(m_items).markViewed(link);
    }
    QStringList calls;

private:
    DatabaseView m_items;
};

// Same day as the default date of addItem() and the rows of addMany(), so a query with the default
// day finds them.
const QDate kDay(2026, 12, 22);

class HistoryWindowTest : public ::testing::Test {
protected:
    // Creates the window without showing it; a further call replaces it and ends earlier
    // references. The unique_ptr owns a window that also has WA_DeleteOnClose, so tests end it
    // with destroyWindow() and do not close it, or two owners could delete it.
    HistoryWindow &window()
    {
        m_window = std::make_unique<HistoryWindow>(HistoryWindow::Services{db.path(), &opener});
        return *m_window;
    }
    void destroyWindow() { m_window.reset(); }

    // Needs a window made by window(). A wrong name or type is recorded as a failure and gives
    // null, which a caller that uses the result directly would dereference.
    template <typename T>
    T *control(const char *name)
    {
        T *found = m_window->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Builds link and author from the title, so items with different titles also differ in their
    // links, and marking one by link leaves the others alone.
    void addItem(const QString &source, const QString &title, int viewed = 0, const QString &date = QStringLiteral("2026-12-22 08:00"))
    {
        DatabaseView items;
        items.setDatabaseName(db.path());
        items.setRecordSource(QStringLiteral("newrss"));
        ASSERT_TRUE(items.addNew());
        // The item's id column holds the id of its source, the one in rssid, and not a number of
        // its own. That is why several items may share the value 1.
        items.setValue(QStringLiteral("id"), source);
        items.setValue(QStringLiteral("bt"), title);
        items.setValue(QStringLiteral("lj"), QStringLiteral("http://news.example/") + title);
        items.setValue(QStringLiteral("zz"), QStringLiteral("作者") + title);
        items.setValue(QStringLiteral("rq"), date);
        items.setValue(QStringLiteral("kk"), viewed);
        ASSERT_TRUE(items.update());
    }

    // What the user does: criteria, then "查询"; returns the listed titles.
    QStringList query(const QString &title, const QString &source, const QDate &day = kDay)
    {
        control<QLineEdit>("Text1")->setText(title);
        control<QComboBox>("Combo1")->setEditText(source);
        control<QDateEdit>("DTPicker1")->setDate(day);
        // Comes back when the query is over, so the list read below is complete. Events are
        // handled in the meantime, and a test's timers can run inside this call.
        QTest::mouseClick(control<QPushButton>("OKButton"), Qt::LeftButton);
        QStringList titles;
        QTreeWidget *list = control<QTreeWidget>("ListView1");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            titles << list->topLevelItem(i)->text(0);
        return titles;
    }

    // Null when the index is past the end of the list, so tests that are unsure of the row count
    // check it before use.
    QTreeWidgetItem *row(int index) { return control<QTreeWidget>("ListView1")->topLevelItem(index); }
    QString countText() { return control<QLabel>("Label5")->text(); }

    // The order of these members matters: opener needs the path of db when it is built, and
    // m_window, declared last, is destroyed first, while the opener it points to still exists.
    TempDatabase db;
    RecordingOpener opener{db.path()};

private:
    std::unique_ptr<HistoryWindow> m_window;
};

} // namespace

TEST_F(HistoryWindowTest, OpensAsAFixedToolDialogWithItsControlsInPlace)
{
    // Today is read on both sides of the window's creation, so a run across midnight still matches
    // one of the two days.
    const QDate before = QDate::currentDate();
    HistoryWindow &w = window();
    const QDate after = QDate::currentDate();
    EXPECT_EQ(w.objectName(), QStringLiteral("Dialog"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("查询历史记录"));
    EXPECT_EQ(w.minimumSize(), QSize(646, 435));
    EXPECT_EQ(w.maximumSize(), QSize(646, 435));
    EXPECT_EQ(w.windowType(), Qt::Tool);
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(w.isModal());
    EXPECT_TRUE(w.testAttribute(Qt::WA_DeleteOnClose));

    struct Place {
        const char *name;
        QRect rect;
        // Null for the boxes and the list, which have no caption; the casts in the loop below let
        // just labels and buttons read it.
        const char *caption;
    };
    const Place places[] = {
        {"Label2", {16, 16, 33, 17}, "标题:"},     {"Text1", {56, 8, 137, 23}, nullptr},
        {"Label3", {208, 16, 41, 17}, "RSS源:"},   {"Combo1", {248, 11, 113, 20}, nullptr},
        {"Label1", {376, 15, 33, 17}, "日期:"},    {"DTPicker1", {416, 8, 113, 23}, nullptr},
        {"OKButton", {544, 4, 81, 33}, "查询"},    {"ListView1", {8, 40, 625, 369}, nullptr},
        {"Label4", {24, 416, 137, 17}, "红色标题为已查看。"}, {"Label5", {136, 416, 225, 17}, ""},
    };
    for (const Place &place : places) {
        QWidget *widget = control<QWidget>(place.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), place.rect) << place.name;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            EXPECT_EQ(label->text(), QString::fromUtf8(place.caption)) << place.name;
        } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
            EXPECT_EQ(button->text(), QString::fromUtf8(place.caption)) << place.name;
        }
    }
    EXPECT_EQ(control<QLabel>("Label4")->palette().color(QPalette::WindowText), QColor(192, 0, 0));
    EXPECT_EQ(control<QLabel>("Label5")->palette().color(QPalette::WindowText), QColor(0, 0, 192));

    QTreeWidget *list = control<QTreeWidget>("ListView1");
    ASSERT_EQ(list->columnCount(), 4);
    // The widths add up to 600 of the list's 625 pixels, so the four columns fit without scrolling
    // sideways.
    const std::pair<const char *, int> columns[] = {{"标题", 300}, {"链接", 133}, {"作者", 67}, {"日期", 100}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->headerItem()->text(i), QString::fromUtf8(columns[i].first));
        EXPECT_EQ(list->columnWidth(i), columns[i].second) << i;
    }
    EXPECT_EQ(list->topLevelItemCount(), 0);

    QDateEdit *picker = control<QDateEdit>("DTPicker1");
    EXPECT_TRUE(picker->date() == before || picker->date() == after);
    EXPECT_TRUE(picker->calendarPopup());
    EXPECT_TRUE(control<QComboBox>("Combo1")->isEditable());
    EXPECT_EQ(control<QComboBox>("Combo1")->currentText(), QString());
    EXPECT_EQ(control<QLineEdit>("Text1")->text(), QString());
}

TEST_F(HistoryWindowTest, SourceBoxListsEverySourceInStoreOrder)
{
    // Added to the sources already in the database. Their rowids come last, so "Zed" must end the
    // list if the box follows the store's order.
    db.exec(QStringLiteral("insert into rssid (bt, lj) values ('甲 added', 'http://a.example/'), ('Zed', 'http://z.example/')"));
    window();
    QComboBox *combo = control<QComboBox>("Combo1");
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    EXPECT_EQ(names.join(QLatin1Char('\n')), db.joined(QStringLiteral("select bt from rssid order by rowid")));
    EXPECT_EQ(names.last(), QStringLiteral("Zed"));
    // An empty combo box selects the first entry it is given, so the window must clear the text
    // again. Otherwise a first query would be limited to that source without the user asking.
    EXPECT_EQ(combo->currentText(), QString());
}

TEST_F(HistoryWindowTest, QueryListsTheRowsCountsThemAndShowsViewedInRed)
{
    // Both -1 and 1 count as viewed and 0 does not: rows 0 and 2 must be red and row 1 not. The
    // fourth item is one day earlier and has to stay out.
    addItem(QStringLiteral("1"), QStringLiteral("seen minus"), -1);
    addItem(QStringLiteral("1"), QStringLiteral("unseen"), 0);
    addItem(QStringLiteral("1"), QStringLiteral("seen plus"), 1);
    addItem(QStringLiteral("1"), QStringLiteral("other day"), 0, QStringLiteral("2026-12-21 08:00"));
    window();

    EXPECT_EQ(query({}, {}), (QStringList{QStringLiteral("seen minus"), QStringLiteral("unseen"), QStringLiteral("seen plus")}));
    EXPECT_EQ(countText(), QStringLiteral("共3条记录"));
    EXPECT_EQ(row(1)->text(1), QStringLiteral("http://news.example/unseen"));
    EXPECT_EQ(row(1)->text(2), QStringLiteral("作者unseen"));
    EXPECT_EQ(row(1)->text(3), QStringLiteral("2026-12-22 08:00"));
    const QColor red(255, 0, 0);
    EXPECT_EQ(row(0)->foreground(0).color(), red);
    EXPECT_NE(row(1)->foreground(0).color(), red);
    EXPECT_EQ(row(2)->foreground(0).color(), red);

    // The title is matched as a part and without regard to case: "SEEN P" fits "seen plus" but
    // neither "seen minus" nor "unseen".
    EXPECT_EQ(query(QStringLiteral("SEEN P"), {}), QStringList{QStringLiteral("seen plus")});
    EXPECT_EQ(countText(), QStringLiteral("共1条记录"));
    // A query without a match must also empty the list left by the one before.
    EXPECT_EQ(query(QStringLiteral("nothing like it"), {}), QStringList());
    EXPECT_EQ(countText(), QStringLiteral("共0条记录"));
}

namespace {

// Items of today's day in one statement: enough rows for many slices.
void addMany(TempDatabase &db, const QString &title, int count)
{
    // The recursive part counts from 1 to the given number, and each i becomes one row. A title
    // "second" with 300 gives "second 1" to "second 300", with links ending in second1 to
    // second300. The first row does not depend on the limit, so a count below 1 still inserts one.
    // Author and viewed state are left unset.
    db.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                           "insert into newrss (id, bt, lj, rq) select 1, '%2 ' || i, 'http://news.example/%2' || i, "
                           "'2026-12-22 08:00' from n")
                .arg(count)
                .arg(title));
}

// Large enough for a query to be caught halfway; the tests that interrupt one compare the rows
// listed so far with this number.
constexpr int kMany = 20000;

} // namespace

TEST_F(HistoryWindowTest, TheWindowAnswersWhileABigQueryRuns)
{
    addMany(db, QStringLiteral("big"), kMany);
    HistoryWindow &w = window();
    w.show();
    QTreeWidget *list = control<QTreeWidget>("ListView1");
    // Still false while query() is on the stack, which is how the timer's function knows that it
    // ran inside the call and not after it.
    bool returned = false;
    bool answered = false;
    int listedThen = -1;
    // Waits in the queue behind the click: it runs only if the window takes
    // events while the query is under way.
    QTimer::singleShot(0, &w, [&] {
        answered = !returned;
        listedThen = list->topLevelItemCount();
    });
    EXPECT_EQ(query({}, {}).size(), kMany);
    returned = true;
    EXPECT_EQ(countText(), QStringLiteral("共%1条记录").arg(kMany));
    // This is the check that catches a blocked window. The timer would then not have run yet, and
    // listedThen, still -1, would pass the comparison below.
    EXPECT_TRUE(answered);
    EXPECT_LT(listedThen, kMany);
}

// A timer stands for everything else the window's thread must get to (input,
// paints): it fires between the turns that list the rows found, however many
// are ready at once, also when the query starts from a queued call.
TEST_F(HistoryWindowTest, TimersRunBetweenTheTurnsThatReportRows)
{
    addMany(db, QStringLiteral("big"), kMany);
    HistoryWindow &w = window();
    w.show();
    // The search is a child of the window, so the test can listen to the same signal that feeds
    // the list.
    auto *search = w.findChild<HistorySearch *>();
    ASSERT_NE(search, nullptr);
    int ticks = 0;
    QTimer other;
    // An interval of zero makes the timer due again each time the event loop comes round, so ticks
    // grows whenever the window's thread gets back to its events.
    other.setInterval(0);
    QObject::connect(&other, &QTimer::timeout, [&] { ++ticks; });
    other.start();
    int slices = 0;
    int turns = 0;
    int ticksAtLastSlice = -1;
    QObject::connect(search, &HistorySearch::rowsFound, &w, [&] {
        ++slices;
        // Slices that see the same tick count came in one turn. If ticks reads 5, 5, 5, 6, 6 over
        // five slices, that makes two turns.
        if (ticks != ticksAtLastSlice)
            ++turns;
        ticksAtLastSlice = ticks;
        // Slower than the search: the slices wait for the window.
        QElapsedTimer spent;
        spent.start();
        // A busy millisecond per slice ties the slice count to time: a turn of kTurnMs
        // milliseconds has room for that many slices and one that oversteps, which gives the
        // divisor kTurnMs + 1 below.
        while (spent.nsecsElapsed() < 1000000) {
        }
    });
    control<QDateEdit>("DTPicker1")->setDate(kDay);
    bool ended = false;
    // Starts the query from inside an event handler, so the query's own event handling is nested
    // in the loop that waitUntil() turns.
    QTimer::singleShot(0, &w, [&] {
        QTest::mouseClick(control<QPushButton>("OKButton"), Qt::LeftButton);
        ended = true;
    });
    ASSERT_TRUE(waitUntil([&] { return ended; }, std::chrono::seconds(60)));

    EXPECT_EQ(control<QTreeWidget>("ListView1")->topLevelItemCount(), kMany);
    // A turn reports slices for kTurnMs, and one more at most.
    EXPECT_GE(turns, slices / int(HistorySearch::kTurnMs + 1)) << turns << " turns for " << slices << " slices";
}

// A slow search finds a row now and then. A row found soon after others went
// into the list waits out the rest of the 100 ms since then, never less, and
// not until the next rows or the end. A precise 5 ms timer measures the wait:
// a busy machine can only make it count fewer ticks. The loop is turned by
// hand, as waitUntil() sleeps between its turns.
TEST_F(HistoryWindowTest, RowsOfASlowSearchAreListedAHundredMillisecondsAfterTheLastListingAtMost)
{
    HistoryWindow &w = window();
    w.show();
    auto *search = w.findChild<HistorySearch *>();
    ASSERT_NE(search, nullptr);
    QTreeWidget *list = control<QTreeWidget>("ListView1");
    int ticks = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    QElapsedTimer sinceListed;
    qint64 spacingMs = -1;
    // Reads the time since the listing before and then restarts the clock; the other way round the
    // spacing would come out as about zero. The first listing has nothing before it and gives -1.
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, &w, [&] {
        spacingMs = sinceListed.isValid() ? sinceListed.elapsed() : -1;
        sinceListed.start();
    });
    // Each pass blocks until some event arrives, so the time limit is looked at only because the 5
    // ms ticker keeps waking the loop. Start the ticker before using this; the first listing is
    // therefore awaited with waitUntil(). On a timeout the last done() returns false and fails the
    // caller's ASSERT.
    const auto turnUntil = [](const std::function<bool()> &done) {
        QElapsedTimer limit;
        limit.start();
        while (!done() && limit.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return done();
    };
    // Emits the search's signal directly, so no database query runs and the test alone decides
    // when a row is found.
    const auto find = [&](int number) {
        const QString title = QStringLiteral("slow %1").arg(number);
        Q_EMIT search->rowsFound({{QStringList{title, QStringLiteral("http://news.example/") + title, {}, {}}}});
    };

    // The first rows of a search go in at once.
    find(0);
    ASSERT_TRUE(waitUntil([&] { return list->topLevelItemCount() == 1; }));
    ticker.start();
    // Found right after a listing, and 60 ms after one.
    for (const int waitMs : {0, 60}) {
        SCOPED_TRACE(waitMs);
        const int listed = list->topLevelItemCount();
        ASSERT_TRUE(turnUntil([&] { return sinceListed.elapsed() >= waitMs; }));
        // Measured again and not taken as waitMs, as the loop may wake late; the wait allowed
        // below shrinks by the real delay.
        const qint64 foundAfterMs = sinceListed.elapsed();
        const int ticksAtFound = ticks;
        find(listed);
        ASSERT_TRUE(turnUntil([&] { return list->topLevelItemCount() == listed + 1; }))
            << "the row found waited for more rows";
        // The full spacing is 100 ms; 10 ms are allowed for timers that fire a little early.
        EXPECT_GE(spacingMs, 90);
        // A row found 60 ms after a listing has 40 ms left, so 40 / 5 + 2 = 10 ticks at most;
        // found at 0 ms it may take 22. Past 100 ms the rest is held at zero and two ticks remain.
        EXPECT_LE(ticks - ticksAtFound, std::max<qint64>(0, 100 - foundAfterMs) / 5 + 2)
            << "found " << foundAfterMs << " ms after the last listing";
    }
}

TEST_F(HistoryWindowTest, ASecondQueryCancelsTheFirst)
{
    addMany(db, QStringLiteral("first"), kMany);
    addMany(db, QStringLiteral("second"), 300);
    HistoryWindow &w = window();
    w.show();
    QTreeWidget *list = control<QTreeWidget>("ListView1");
    bool secondStarted = false;
    bool asked = false;
    // Titles inserted after the second query was asked for. One "first" among them would mean that
    // the cancelled query still reached the list.
    QStringList listedAfter;
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, &w, [&](const QModelIndex &, int first, int last) {
        if (asked) {
            for (int row = first; row <= last; ++row)
                listedAfter << list->topLevelItem(row)->text(0);
        } else if (!secondStarted) {
            // The first query's rows are coming: the user asks again.
            secondStarted = true;
            // Left to the event loop because this handler runs while the list is inserting rows,
            // and a new query would change the list in the middle of that.
            QTimer::singleShot(0, &w, [&] {
                control<QLineEdit>("Text1")->setText(QStringLiteral("second"));
                // Set before the click, since the second query's rows arrive while the click is
                // still running.
                asked = true;
                QTest::mouseClick(control<QPushButton>("OKButton"), Qt::LeftButton);
            });
        }
    });
    // The second query runs nested inside this call. The titles returned are ignored, because by
    // then the list belongs to the second query.
    query(QStringLiteral("first"), {});

    ASSERT_TRUE(secondStarted);
    EXPECT_EQ(listedAfter.filter(QStringLiteral("first")).size(), 0);
    ASSERT_EQ(list->topLevelItemCount(), 300);
    // Checks that the second result is complete and in order, from "second 1" to "second 300", and
    // not merely of the right size.
    for (int row = 0; row < 300; ++row)
        ASSERT_EQ(list->topLevelItem(row)->text(0), QStringLiteral("second %1").arg(row + 1));
    EXPECT_EQ(countText(), QStringLiteral("共300条记录"));
}

// The window may go while the rows found still go into its list: its query
// returns, and what it had still to list goes with it.
TEST_F(HistoryWindowTest, TheWindowMayGoWhileItsRowsGoIn)
{
    addMany(db, QStringLiteral("big"), kMany);
    HistoryWindow &w = window();
    w.show();
    QTreeWidget *list = control<QTreeWidget>("ListView1");
    int listedWhenGone = -1;
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, &w, [&] {
        if (listedWhenGone < 0) {
            listedWhenGone = list->topLevelItemCount();
            // Queued, because deleting the window here would destroy the list while it is still
            // sending this signal. No context object is given, as the function ends the very
            // window that would serve as one.
            QTimer::singleShot(0, [&] { destroyWindow(); });
        }
    });
    // Turns null when the window takes its button along, which is how the test knows the window
    // has really gone.
    const QPointer<QPushButton> ok = control<QPushButton>("OKButton");
    control<QDateEdit>("DTPicker1")->setDate(kDay);
    bool returned = false;
    // Not tied to the window, so the function can finish after the window is gone. Once click()
    // returns, the button may no longer exist, and only the test's own flag is touched.
    QTimer::singleShot(0, [&] {
        ok->click();
        returned = true;
    });
    ASSERT_TRUE(waitUntil([&] { return returned; }, std::chrono::seconds(60)));
    EXPECT_TRUE(ok.isNull());
    // Some rows but not all were in when the window was told to go, so it did go in the middle of
    // the listing.
    EXPECT_GT(listedWhenGone, 0);
    EXPECT_LT(listedWhenGone, kMany);
    // Nothing of the window is left to run.
    QTest::qWait(100);
}

TEST_F(HistoryWindowTest, SourceNameChoosesExactlyItsItemsAndAnUnknownNameAll)
{
    db.exec(QStringLiteral("delete from rssid"));
    // Ids 1 and 11 share a digit, so a source must be matched by its whole id: choosing "One" may
    // not bring in the item of 11.
    db.exec(QStringLiteral("insert into rssid (id, bt, lj) values (1, 'One', 'http://1.example/'), "
                           "(11, '十一', 'http://11.example/'), (5, 'Gone', 'http://5.example/')"));
    addItem(QStringLiteral("1"), QStringLiteral("item of 1"));
    addItem(QStringLiteral("11"), QStringLiteral("item of 11"));
    addItem(QStringLiteral("5"), QStringLiteral("item of 5"));
    window();
    // Deleted after the window has filled its box, so "Gone" is still offered there but no longer
    // found in the store. It then counts as an unknown name and limits nothing.
    db.exec(QStringLiteral("delete from rssid where id = 5"));

    EXPECT_EQ(query({}, QStringLiteral("One")), QStringList{QStringLiteral("item of 1")});
    EXPECT_EQ(query({}, QStringLiteral("one")), QStringList{QStringLiteral("item of 1")});
    EXPECT_EQ(query({}, QStringLiteral("十一")), QStringList{QStringLiteral("item of 11")});
    const QStringList all{QStringLiteral("item of 1"), QStringLiteral("item of 11"), QStringLiteral("item of 5")};
    EXPECT_EQ(query({}, QStringLiteral("Gone")), all);
    // The apostrophe must be treated as part of the name; if it ended a quoted text in the
    // statement, the query would not list all three items.
    EXPECT_EQ(query({}, QStringLiteral("O'Neil")), all);
    EXPECT_EQ(query({}, {}), all);
    EXPECT_EQ(countText(), QStringLiteral("共3条记录"));
}

TEST_F(HistoryWindowTest, DoubleClickOpensAndMarksTheItemRedAtTheNextQuery)
{
    addItem(QStringLiteral("1"), QStringLiteral("first"));
    addItem(QStringLiteral("1"), QStringLiteral("second"));
    HistoryWindow &w = window();
    w.show();
    ASSERT_EQ(query({}, {}).size(), 2);
    QTreeWidget *list = control<QTreeWidget>("ListView1");
    // Lays out the rows now, so that the rectangle asked for next is the row's real place and the
    // clicks land on it.
    list->doItemsLayout();
    const QPoint at = list->visualItemRect(row(1)).center();
    // A view takes a double click only on the row its press began on.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);

    EXPECT_EQ(opener.calls, (QStringList{QStringLiteral("open http://news.example/second"),
                                         QStringLiteral("mark http://news.example/second")}));
    const QColor red(255, 0, 0);
    // The mark goes to the store alone: the row keeps its colour until the next query reads the
    // viewed state again.
    EXPECT_NE(row(1)->foreground(0).color(), red);
    query({}, {});
    EXPECT_NE(row(0)->foreground(0).color(), red);
    EXPECT_EQ(row(1)->foreground(0).color(), red);

    opener.calls.clear();
    // A point near the bottom of the list, below its two rows, where there is no item to open.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 5));
    EXPECT_EQ(opener.calls, QStringList());
}

TEST_F(HistoryWindowTest, EnterInTheTitleOrSourceBoxRunsTheQueryAndOnARowOpensIt)
{
    addItem(QStringLiteral("1"), QStringLiteral("first"));
    addItem(QStringLiteral("1"), QStringLiteral("second"));
    HistoryWindow &w = window();
    w.show();
    // The keys below bypass query(), so the day has to be set here; the box would otherwise stand
    // at today.
    control<QDateEdit>("DTPicker1")->setDate(kDay);
    QTreeWidget *list = control<QTreeWidget>("ListView1");

    QTest::keyClick(control<QLineEdit>("Text1"), Qt::Key_Return);
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(countText(), QStringLiteral("共2条记录"));

    control<QLineEdit>("Text1")->setText(QStringLiteral("sec"));
    auto *combo = control<QComboBox>("Combo1");
    // An editable combo box by default adds the typed text to its entries on Enter, so the count
    // is kept to show that this one does not.
    const int names = combo->count();
    // An unknown source limits nothing, so the single row expected comes from the title "sec"
    // alone.
    combo->setEditText(QStringLiteral("没有这个源"));
    QTest::keyClick(combo, Qt::Key_Enter);
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(combo->count(), names) << "Enter added the typed text to the source box";

    // Enter on a row opens it and runs no query.
    control<QLineEdit>("Text1")->clear();
    list->setCurrentItem(row(0));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(opener.calls, (QStringList{QStringLiteral("open http://news.example/second"),
                                         QStringLiteral("mark http://news.example/second")}));
    // The title was cleared, so a query would now list both items; one row means that Enter on the
    // row started none.
    EXPECT_EQ(list->topLevelItemCount(), 1);
}

TEST_F(HistoryWindowTest, TabReachesTheQueryButtonRightAfterTheDateBox)
{
    HistoryWindow &w = window();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    control<QLineEdit>("Text1")->setFocus();
    // Each Tab goes on from the stop before, starting at Text1, so this array is the tab order
    // itself and has to change along with it.
    const char *stops[] = {"Combo1", "DTPicker1", "OKButton", "ListView1"};
    for (const char *stop : stops) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // The combo box's and the date box's own editors stand for their boxes.
        QWidget *box = focus->parentWidget() && focus->parentWidget() != &w ? focus->parentWidget() : focus;
        EXPECT_EQ(box->objectName(), QLatin1String(stop));
    }
}

// What a user types into the date box, reached with Tab: keys for what a
// keyboard types, input method commits for the rest (one at a time, or whole),
// or a paste. A date put in whole is taken wherever the cursor stands.
TEST_F(HistoryWindowTest, TheDateBoxTakesTypedDatesInEveryCommonFormAndItsArrows)
{
    // Three days, none of them kDay. A typed date that is not taken leaves the box at kDay and the
    // query finds nothing, while a misread month brings the wrong title or none.
    addItem(QStringLiteral("1"), QStringLiteral("march"), 0, QStringLiteral("2025-03-07 09:00"));
    addItem(QStringLiteral("1"), QStringLiteral("november"), 0, QStringLiteral("2025-11-05 09:00"));
    addItem(QStringLiteral("1"), QStringLiteral("january"), 0, QStringLiteral("2025-01-05 09:00"));
    HistoryWindow &w = window();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QDateEdit *picker = control<QDateEdit>("DTPicker1");

    enum class Put { Typed, Committed, Pasted };
    const auto typeInto = [](const QString &text, Put put) {
        QWidget *focus = QApplication::focusWidget();
        // Puts the cursor at the end first, so a date that arrives whole is tried from a place
        // other than the year.
        if (put != Put::Typed)
            QTest::keyClick(focus, Qt::Key_End);
        if (put == Put::Committed) {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QCoreApplication::sendEvent(focus, &commit);
            return;
        }
        if (put == Put::Pasted) {
            QApplication::clipboard()->setText(text);
            QTest::keySequence(focus, QKeySequence::Paste);
            return;
        }
        for (const QChar c : text) {
            // Plain ASCII goes in as key presses and the rest as one commit per character: in
            // "2025年1月5日" the digits are keys and the three Chinese characters commits, while
            // full-width digits are commits throughout.
            if (c.unicode() < 0x80) {
                QTest::keyClick(focus, char(c.unicode()));
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QCoreApplication::sendEvent(focus, &commit);
            }
        }
    };
    // November and January are there because they begin alike: after "2025-1" a further 1 makes
    // November and a separator makes January, so the month may not be closed too early.
    const struct {
        const char *typed;
        Put put;
        const char *found;
    } cases[] = {
        {"2025-03-07", Put::Typed, "march"},
        {"2025-3-7", Put::Typed, "march"},
        {"2025-11-5", Put::Typed, "november"},
        {"2025-1-5", Put::Typed, "january"},
        {"2025/1/5", Put::Typed, "january"},
        {"2025/03/07", Put::Typed, "march"},
        {"2025.1.5", Put::Typed, "january"},
        {"2025.03.07", Put::Typed, "march"},
        {"20250307", Put::Typed, "march"},
        {"2025年1月5日", Put::Typed, "january"},
        {"２０２５年１１月５日", Put::Typed, "november"},
        {"２０２５．１１．５", Put::Typed, "november"},
        {"2025年3月7日", Put::Committed, "march"},
        {"2025-1-5", Put::Committed, "january"},
        {"2025.11.5", Put::Committed, "november"},
        {"2025.3.7", Put::Pasted, "march"},
        {" 2025/1/5 ", Put::Pasted, "january"},
    };
    for (const auto &c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(typed.toStdString() + (c.put == Put::Committed ? " (committed)" : c.put == Put::Pasted ? " (pasted)" : ""));
        // Undoes the case before, so a date left over from it cannot let this one pass.
        picker->setDate(kDay);
        // Comes in by Tab from the box before, as a user would, so the typing starts from the
        // state that Tab leaves in the date box.
        control<QComboBox>("Combo1")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(picker->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == picker);
        typeInto(typed, c.put);
        // Enter runs the query with the day typed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(control<QTreeWidget>("ListView1")->topLevelItemCount(), 1);
        // Stops the test here if nothing was listed, since the next line would read through a null
        // row.
        ASSERT_NE(row(0), nullptr);
        EXPECT_EQ(row(0)->text(0), QString::fromUtf8(c.found));
    }

    // Over the whole text selected, typing starts at the year.
    picker->setDate(kDay);
    // The focus is still in the date box from the last case, so the shortcut selects the text
    // there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    typeInto(QStringLiteral("2025-11-5"), Put::Typed);
    EXPECT_EQ(picker->date(), QDate(2025, 11, 5));

    // The arrows step the part under the cursor: the year first, then the day.
    picker->setDate(QDate(2025, 3, 7));
    control<QComboBox>("Combo1")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(picker->date(), QDate(2026, 3, 7));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(picker->date(), QDate(2026, 3, 6));
    // What is no date leaves the day as it was.
    typeInto(QStringLiteral("昨天"), Put::Committed);
    EXPECT_EQ(picker->date(), QDate(2026, 3, 6));
}

TEST(DayEditTest, ItsCalendarIsInChineseWhateverTheLocale)
{
    const QLocale before;
    for (const QLocale &system : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany), QLocale::c()}) {
        SCOPED_TRACE(system.name().toStdString());
        // Set before the box is built, because a widget takes the default locale when it is
        // created.
        QLocale::setDefault(system);
        DayEdit box(QDate(2026, 1, 5));
        // The calendar exists only while the popup is switched on; without this, calendarWidget()
        // returns null.
        box.setCalendarPopup(true);
        QCalendarWidget *calendar = box.calendarWidget();
        ASSERT_NE(calendar, nullptr);
        const auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_NE(month, nullptr);
        EXPECT_EQ(month->text(), QStringLiteral("一月"));
        // The weekdays' row above the days.
        const QAbstractItemModel *days = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"))->model();
        QStringList weekdays;
        for (int column = 0; column < days->columnCount(); ++column)
            weekdays << days->data(days->index(0, column)).toString();
        // Looks for Monday in whichever column it stands, so the test does not depend on the day a
        // week begins with.
        EXPECT_TRUE(weekdays.contains(QStringLiteral("周一"))) << weekdays.join(u' ').toStdString();
    }
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(before);
}

TEST_F(HistoryWindowTest, EveryBoxAndTheListHaveTheirNames)
{
    window();
    // The spoken names are the captions beside the boxes without their colon; the list has no
    // caption of its own and gets a name all the same.
    const std::pair<const char *, const char16_t *> names[] = {
        {"Text1", u"标题"}, {"Combo1", u"RSS源"}, {"DTPicker1", u"日期"}, {"ListView1", u"查询结果"}};
    for (const auto &[name, spoken] : names)
        EXPECT_EQ(accessibleName(control<QWidget>(name)), QString::fromUtf16(spoken)) << name;
}

TEST_F(HistoryWindowTest, WithoutADatabaseTheBoxIsEmptyAndEveryQueryCountsZero)
{
    // The folder does not exist, so there is no database at this path.
    const QString missing = db.folder() + QStringLiteral("/missing/rss.mdb");
    // Built by hand because window() passes the path of db. control(), row() and query() look at
    // m_window, which stays null here, so the controls are found through w.
    auto w = std::make_unique<HistoryWindow>(HistoryWindow::Services{missing, &opener});
    EXPECT_EQ(w->findChild<QComboBox *>(QStringLiteral("Combo1"))->count(), 0);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("OKButton")), Qt::LeftButton);
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("Label5"))->text(), QStringLiteral("共0条记录"));
    EXPECT_EQ(w->findChild<QTreeWidget *>(QStringLiteral("ListView1"))->topLevelItemCount(), 0);
}

TEST_F(HistoryWindowTest, LoadSkinsTheWindowAndItsButton)
{
    HistoryWindow &w = window();
    w.show();
    EXPECT_TRUE(buttonsSkinned(&w));
    EXPECT_TRUE(skinAttached(control<QWidget>("OKButton")));
}

TEST_F(HistoryWindowTest, TheSourcesListIsSkinnedOnceHoweverOftenItOpens)
{
    // The count covers skinned windows beyond this test's own, so the checks compare with it and
    // do not expect fixed numbers.
    const int before = SkinnedWindowCount();
    HistoryWindow &w = window();
    w.show();
    auto *combo = control<QComboBox>("Combo1");
    combo->showPopup();
    // The open list sits in a top-level window of its own, separate from the history window, and
    // needs its own skin.
    QWidget *list = combo->view()->window();
    ASSERT_NE(list, &w);
    EXPECT_TRUE(skinAttached(list));
    const int withList = SkinnedWindowCount();
    for (int time = 0; time < 3; ++time) {
        combo->hidePopup();
        combo->showPopup();
        EXPECT_EQ(SkinnedWindowCount(), withList) << time;
    }
    combo->hidePopup();
    destroyWindow();
    // Back to the starting count: both the window and its popup list must give up their skin when
    // they are destroyed.
    EXPECT_EQ(SkinnedWindowCount(), before);
}
