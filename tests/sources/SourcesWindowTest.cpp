/*
 * Drives a real SourcesWindow through its widgets and checks what reaches the rssid and csb
 * tables, the list, the message boxes and the source display. The fixture owns a temporary
 * database, a loopback server and recording fakes, and open() hands them to a new window. A test
 * puts its rows in before open(), because the window reads the tables as it opens, then acts on
 * controls found by object name and compares the table with the list. Work the window leaves for
 * later needs settle() when it is a posted event, and waitUntil() when an answer has to come back
 * from a load.
 */
#include "sources/SourcesWindow.h"

#include "feeds/FeedReader.h"
#include "platform/NetworkFetcher.h"
#include "sources/SourceDisplay.h"
#include "store/AutostartSettings.h"
#include "support/FakeAutostart.h"
#include "support/FakeMessageBoxes.h"
#include "support/FeedLinkPrinter.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/RssBuilder.h"
#include "support/TempDatabase.h"
#include "widgets/ListRows.h"
#include "support/TrustedTestAuthority.h"
#include "support/Wait.h"
#include "support/SkinProbe.h"
#include "support/ShownCaption.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSslSocket>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace hyt;
using namespace hyt::test;

namespace {

// Takes the place of the pane that shows a source, so a test can count how often the window asked
// for one and with what.
class RecordingDisplay : public SourceDisplay {
public:
    void showSource(const QString &address, const QString &sourceId, const QString &name) override
    {
        calls << (QStringList{address, sourceId, name});
    }
    // One entry per call, in the order address, id, name: at(0).at(1) is the id of the first
    // source shown.
    QList<QStringList> calls;
};

// Holds every load until the test answers it, and records cancels.
class ManualFetcher : public Fetcher {
public:
    // Cancelling only sets a flag. The stored callback is left as it is, so a test sees the cancel
    // itself and not a side effect of it.
    struct Ticket : FetchTicket {
        void cancel() override { cancelled = true; }
        bool cancelled = false;
    };
    // Returns without calling done, which leaves the caller in its loading state until the test
    // runs pending(result). There is one slot: a second fetch replaces pending and ticket, while
    // addresses keeps the whole sequence.
    std::shared_ptr<FetchTicket> fetch(const QString &address, Done done) override
    {
        addresses << address;
        pending = std::move(done);
        // The ticket is shared with the caller, so a test can still read cancelled after the
        // window has let go of its own copy.
        ticket = std::make_shared<Ticket>();
        return ticket;
    }
    QStringList addresses;
    Done pending;
    std::shared_ptr<Ticket> ticket;
};

// Base of the address built for a keyword source. It reaches the window through its settings, and
// the keyword tests compose their expected addresses from the same value.
const QString kEndpoint = QStringLiteral("http://127.0.0.1:9/ns");
// Both the window and the autostart test derive the entry's name and data from this path, so the
// two must keep using the same constant.
const QString kExecutable = QStringLiteral("/opt/hongyuetai/hongyuetai");

// The window gets plain pointers to the fixture's members, so it has to go before they do. The
// destructor body sees to that, since it runs before any member is destroyed. Among the members,
// reader takes a reference to fetcher and so must stay declared after it.
class SourcesWindowTest : public ::testing::Test {
protected:
    SourcesWindowTest()
    {
        // The delivered sources live on the internet; every test brings its own.
        db.exec(QStringLiteral("delete from rssid"));
    }
    // Deletes nothing when the window has already gone, whether by closing itself or with its
    // owner, because the QPointer is null by then.
    ~SourcesWindowTest() override { delete m_window; }

    // Replaces the window of an earlier call, so a loop over cases can call it once per case and
    // get a window that reads the tables afresh. References and control pointers taken from the
    // previous window are dead afterwards.
    SourcesWindow &open(FeedReader *withReader = nullptr, QWidget *owner = nullptr)
    {
        delete m_window;
        SourcesWindow::Services services;
        services.databasePath = db.path();
        services.executablePath = kExecutable;
        services.settings.keywordFeedEndpoint = kEndpoint;
        // A test that wants to hold back the answer passes its own reader. The others share the
        // one that loads over the network.
        services.reader = withReader ? withReader : &reader;
        services.autostart = &autostart;
        services.boxes = &boxes;
        services.display = &display;
        // Plays the dialog in which the user picks one of several feeds. The parent is compared
        // first, because whileChoosing may close the window and so clear m_window. An empty choice
        // means the user picked none.
        services.chooseFeed = [this](QWidget *parent, const QList<FeedLink> &feeds) -> std::optional<qsizetype> {
            EXPECT_EQ(parent, m_window.data());
            offered << feeds;
            if (whileChoosing)
                whileChoosing();
            return choice;
        };
        m_window = new SourcesWindow(services, owner);
        m_window->show();
        return *m_window;
    }
    // Null once the window has been deleted, which is how tests tell that closing really destroyed
    // it.
    SourcesWindow *window() const { return m_window; }

    // Finds a control by object name and type. It uses EXPECT and not ASSERT because the fatal
    // form can only stand in a function returning void, so a wrong name is reported here and the
    // caller gets null.
    template <typename T>
    T *control(const char *name) const
    {
        auto *found = m_window->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QTreeWidget *list() const { return control<QTreeWidget>("ListRss"); }
    // Ask for the row anew after a tick or a refill: the list is rebuilt then, and an item pointer
    // kept from before would dangle. An index outside the list gives null.
    QTreeWidgetItem *row(int index) const { return list()->topLevelItem(index); }

    // Returns the new source's id.
    QString insertSource(const QString &name, const QString &address, int gx, const QString &bs = QStringLiteral("0"))
    {
        // The values are pasted into the SQL text. Name and address must hold no apostrophe, and
        // no percent sign followed by a digit, which the later arg() calls would take for a
        // placeholder. The value for bs goes in without quotes, so "-1" is stored as a number.
        db.exec(QStringLiteral("insert into rssid (bt, lj, gx, bs) values ('%1', '%2', %3, %4)").arg(name, address).arg(gx).arg(bs));
        // The row just inserted has the largest id. It is returned as text because the list and
        // the display carry ids as text too.
        return db.scalar(QStringLiteral("select max(id) from rssid")).toString();
    }
    QString sources() { return db.joined(QStringLiteral("select bt || '|' || lj || '|' || gx from rssid order by id")); }
    // Name, address and tick of every row, as the list shows them.
    QStringList shownRows() const
    {
        QStringList rows;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            rows << row(i)->text(0) + u'|' + row(i)->text(1) + u'|' + (row(i)->checkState(0) == Qt::Checked ? u'x' : u'-');
        return rows;
    }
    // Runs what the window left for the event loop: the rebuild after a tick, a closed window's deletion.
    static void settle()
    {
        // Two calls are needed: deferred deletes are left out of a plain sendPostedEvents() made
        // outside the event loop and go through only when their type is named. Neither call waits
        // for a socket or another thread; waitUntil() is for those.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Clicks with the mouse at a point worked out from the style, so the window has to tell the
    // check box from the rest of the row as it does for a user.
    void clickAt(QTreeWidgetItem *item, bool onCheckBox)
    {
        QTreeWidget *view = list();
        // The view puts off its layout, and without this the row's rectangle could be empty or out
        // of date.
        view->doItemsLayout();
        const QModelIndex index = view->model()->index(view->indexOfTopLevelItem(item), 0);
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualRect(index);
        // The style reserves room for the indicator only when this feature is set. Without it the
        // rectangle below would not be that of the check box.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
        // Forty pixels right of the box is past the indicator and still in the first column, which
        // is 200 wide: a box ending at x = 20 gives a click at x = 60.
        const QPoint at = onCheckBox ? box.center() : QPoint(box.right() + 40, option.rect.center().y());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    // Makes the row current and requires that this selected it as well. A failed ASSERT leaves
    // this helper but not the calling test.
    void select(int index)
    {
        list()->setCurrentItem(row(index));
        ASSERT_TRUE(row(index)->isSelected());
    }

    // Presses "添加" and waits for a probe, if one runs, to answer.
    void add(const QString &name, const QString &address, bool expectProbe = false)
    {
        control<QLineEdit>("Text1")->setText(name);
        control<QLineEdit>("Text2")->setText(address);
        auto *command1 = control<QPushButton>("Command1");
        command1->click();
        // A running probe shows as a disabled button right after the click. If none runs, the
        // button is enabled again by the time click() returns, and the outcome can be checked at
        // once.
        EXPECT_EQ(!command1->isEnabled(), expectProbe);
        ASSERT_TRUE(waitUntil([&] { return command1->isEnabled(); }));
    }

    // The value becomes part of the SQL unquoted, so the text "null" stores a real NULL. As this
    // is an update, a row that was deleted stays deleted.
    void setSetting(const char *name, const QString &value)
    {
        db.exec(QStringLiteral("update csb set cs = %1 where csm = '%2'").arg(value, QLatin1String(name)));
    }
    // The ifnull() keeps a NULL value visible as "null"; without it the concatenation would lose
    // the setting's name too. In rowid order yc comes before gb.
    QString settings() { return db.joined(QStringLiteral("select csm || '=' || ifnull(cs, 'null') from csb order by rowid")); }

    TempDatabase db;
    LoopbackHttpServer server;
    NetworkFetcher fetcher;
    FeedReader reader{fetcher};
    FakeMessageBoxes boxes;
    FakeAutostart autostart;
    RecordingDisplay display;
    // What the window asked the user to choose from, and what the user chose.
    QList<QList<FeedLink>> offered;
    // Index into the list the window offered. Empty stands for a dialog left without choosing.
    std::optional<qsizetype> choice;
    // Runs inside chooseFeed, after the offer is recorded and before the choice is returned. Left
    // empty, nothing happens there.
    std::function<void()> whileChoosing;

private:
    // The window deletes itself when closed, and QPointer turns null then. A plain pointer would
    // be left dangling for the destructor and for window().
    QPointer<SourcesWindow> m_window;
};

} // namespace

TEST_F(SourcesWindowTest, ControlsCarryTheirDesignNamesCaptionsAndPlaces)
{
    SourcesWindow &w = open();
    EXPECT_EQ(w.objectName(), QStringLiteral("Form2"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("RSS源"));
    EXPECT_EQ(w.size(), QSize(552, 424));
    // Equal limits mean the user cannot resize the window.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.isModal());
    EXPECT_TRUE(w.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(w.windowType(), Qt::Tool);
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    const struct {
        const char *name;
        QString caption;
        QRect place;
    } controls[] = {
        {"Label1", QStringLiteral("名 称:"), {16, 23, 41, 17}},
        {"Text1", {}, {56, 13, 121, 25}},
        {"Label2", QStringLiteral("rss地址:"), {184, 21, 49, 17}},
        {"Text2", {}, {240, 13, 169, 25}},
        {"Check1", QStringLiteral("更新"), {416, 18, 49, 17}},
        {"Command1", QStringLiteral("添加"), {472, 8, 65, 33}},
        {"Option2", QStringLiteral("标题关键词"), {24, 43, 81, 17}},
        {"Option1", QStringLiteral("全文关键词"), {120, 43, 81, 17}},
        {"Label3", QStringLiteral("只输入名称为关键词资讯,自动更新请在名称前打\"√\"。"), {232, 46, 303, 17}},
        {"ListRss", {}, {8, 64, 537, 321}},
        {"Command2", QStringLiteral("删除当前RSS源"), {16, 392, 89, 25}},
        {"Check2", QStringLiteral("开机启动"), {200, 392, 81, 25}},
        {"Check3", QStringLiteral("隐藏主窗口"), {304, 392, 81, 25}},
        {"Check4", QStringLiteral("关闭为最小化"), {408, 392, 105, 25}},
    };
    // Labels, buttons, boxes and the list go through one loop, so each is looked up as a plain
    // QWidget and its caption is read through the "text" property. The list has no such property,
    // which reads as an empty string.
    for (const auto &c : controls) {
        SCOPED_TRACE(c.name);
        auto *widget = control<QWidget>(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), c.place);
        QString caption = shownCaption(widget->property("text").toString());
        // A line edit has a "text" property as well, but it holds the contents and not a caption,
        // so it is left out of the comparison.
        if (qobject_cast<QLineEdit *>(widget))
            caption.clear();
        EXPECT_EQ(caption, c.caption);
    }
    EXPECT_EQ(control<QLabel>("Label3")->palette().color(QPalette::WindowText), QColor(192, 0, 0));
    for (const char *box : {"Check2", "Check3", "Check4"})
        EXPECT_EQ(control<QCheckBox>(box)->palette().color(QPalette::WindowText), QColor(0, 0, 128)) << box;
    EXPECT_TRUE(control<QCheckBox>("Check1")->isChecked());
    EXPECT_TRUE(control<QRadioButton>("Option2")->isChecked());
    EXPECT_FALSE(control<QRadioButton>("Option1")->isChecked());

    QTreeWidget *l = list();
    ASSERT_EQ(l->columnCount(), 4);
    const QStringList headers{l->headerItem()->text(0), l->headerItem()->text(1), l->headerItem()->text(2), l->headerItem()->text(3)};
    EXPECT_EQ(headers, (QStringList{QStringLiteral("名称"), QStringLiteral("链接"), QStringLiteral("更新"), QStringLiteral("id")}));
    EXPECT_EQ(l->columnWidth(0), 200);
    EXPECT_EQ(l->columnWidth(1), 333);
    EXPECT_FALSE(l->isColumnHidden(1));
    // Columns 2 and 3 carry gx and the source's id for the window's own use. They stay readable
    // through text(2) and text(3), which other tests rely on.
    EXPECT_TRUE(l->isColumnHidden(2));
    EXPECT_TRUE(l->isColumnHidden(3));
}

TEST_F(SourcesWindowTest, ListMirrorsTheTableInStoreOrderWithTicksFromGx)
{
    const QString a = insertSource(QStringLiteral("甲"), QStringLiteral("http://127.0.0.1:9/a"), -1);
    const QString b = insertSource(QStringLiteral("乙"), QStringLiteral("http://127.0.0.1:9/b"), 0);
    const QString c = insertSource(QStringLiteral("丙"), QStringLiteral("http://127.0.0.1:9/c"), -1);
    open();
    EXPECT_EQ(shownRows(), (QStringList{QStringLiteral("甲|http://127.0.0.1:9/a|x"), QStringLiteral("乙|http://127.0.0.1:9/b|-"),
                                        QStringLiteral("丙|http://127.0.0.1:9/c|x")}));
    // The hidden column ties a row to its record, so the ids have to come in the order the sources
    // were inserted.
    EXPECT_EQ((QStringList{row(0)->text(3), row(1)->text(3), row(2)->text(3)}), (QStringList{a, b, c}));
    // The tick and the hidden text come from the same value: -1 gives a ticked row and 0 an
    // unticked one.
    EXPECT_EQ((QStringList{row(0)->text(2), row(1)->text(2), row(2)->text(2)}),
              (QStringList{QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("-1")}));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(row(i)->flags() & Qt::ItemIsUserCheckable);
}

// Follows a tick both ways through the table: unticking stores 0, a window opened later shows it,
// and ticking again stores -1 rather than 1.
TEST_F(SourcesWindowTest, UntickingStoresFalseAndReopeningShowsIt)
{
    insertSource(QStringLiteral("甲"), QStringLiteral("http://127.0.0.1:9/a"), -1);
    insertSource(QStringLiteral("乙"), QStringLiteral("http://127.0.0.1:9/b"), -1);
    open();
    row(1)->setCheckState(0, Qt::Unchecked);
    settle();
    EXPECT_EQ(sources(), QStringLiteral("甲|http://127.0.0.1:9/a|-1\n乙|http://127.0.0.1:9/b|0"));

    // close() leaves the deletion to the event loop, so only after settle() is the window gone.
    // The next one then has nothing but the table to read from.
    window()->close();
    settle();
    ASSERT_EQ(window(), nullptr);
    open();
    EXPECT_EQ(shownRows(), (QStringList{QStringLiteral("甲|http://127.0.0.1:9/a|x"), QStringLiteral("乙|http://127.0.0.1:9/b|-")}));

    row(1)->setCheckState(0, Qt::Checked);
    settle();
    EXPECT_EQ(sources(), QStringLiteral("甲|http://127.0.0.1:9/a|-1\n乙|http://127.0.0.1:9/b|-1"));
    // Changing a tick is not a click on the row and must not open the source.
    EXPECT_TRUE(display.calls.isEmpty());
}

// The two hosts differ only in letter case, so both rows have the same address as far as the
// window is concerned, and an action on either lands on the earlier record.
TEST_F(SourcesWindowTest, TwoSourcesWithOneAddressActOnTheFirst)
{
    insertSource(QStringLiteral("first"), QStringLiteral("http://local.example:9/same"), 0);
    insertSource(QStringLiteral("second"), QStringLiteral("http://LOCAL.example:9/same"), 0);
    open();
    row(1)->setCheckState(0, Qt::Checked);
    settle();
    // Row 1 was ticked, but the record found by its address is the first: "first" goes from 0 to
    // -1 and "second" keeps 0.
    EXPECT_EQ(sources(), QStringLiteral("first|http://local.example:9/same|-1\nsecond|http://LOCAL.example:9/same|0"));
    // The list shows the table, not the click.
    EXPECT_EQ(shownRows(), (QStringList{QStringLiteral("first|http://local.example:9/same|x"),
                                        QStringLiteral("second|http://LOCAL.example:9/same|-")}));

    select(1);
    control<QPushButton>("Command2")->click();
    // Deleting with row 1 selected takes the same path and removes "first".
    EXPECT_EQ(sources(), QStringLiteral("second|http://LOCAL.example:9/same|0"));
}

// The table changes under the open window, as another part of the program could make it do. The
// tick finds no record to update, must not create one, and the rebuilt list drops the stale row.
TEST_F(SourcesWindowTest, TickingARowWhoseSourceIsGoneWritesNothingAndShowsTheTable)
{
    insertSource(QStringLiteral("甲"), QStringLiteral("http://127.0.0.1:9/a"), 0);
    insertSource(QStringLiteral("乙"), QStringLiteral("http://127.0.0.1:9/b"), 0);
    open();
    db.exec(QStringLiteral("delete from rssid where bt = '甲'"));
    row(0)->setCheckState(0, Qt::Checked);
    settle();
    // The remaining source moves up to row 0, the row that was ticked, and must still keep its 0.
    EXPECT_EQ(sources(), QStringLiteral("乙|http://127.0.0.1:9/b|0"));
    EXPECT_EQ(shownRows(), QStringList{QStringLiteral("乙|http://127.0.0.1:9/b|-")});
}

TEST_F(SourcesWindowTest, ClickingARowShowsItsSourceAndClickingItsCheckBoxOnlyTicks)
{
    insertSource(QStringLiteral("甲"), QStringLiteral("http://127.0.0.1:9/a"), -1);
    // The null string is pasted between quotes, so this stores an empty name and not a NULL.
    const QString unnamed = insertSource(QString(), QStringLiteral("http://127.0.0.1:9/b"), -1);
    open();

    clickAt(row(1), false);
    ASSERT_EQ(display.calls.size(), 1);
    // A source without a name is shown like any other, with an empty name passed on.
    EXPECT_EQ(display.calls.at(0), (QStringList{QStringLiteral("http://127.0.0.1:9/b"), unnamed, QString()}));

    clickAt(row(0), true);
    settle();
    EXPECT_EQ(sources(), QStringLiteral("甲|http://127.0.0.1:9/a|0\n|http://127.0.0.1:9/b|-1"));
    // Still the one call from the earlier click: a click on the check box changes gx and shows
    // nothing.
    EXPECT_EQ(display.calls.size(), 1);
    EXPECT_EQ(row(0)->checkState(0), Qt::Unchecked);

    // The next plain click shows again.
    clickAt(row(0), false);
    EXPECT_EQ(display.calls.size(), 2);
}

TEST_F(SourcesWindowTest, EnterAndSpaceOnTheSelectedRowShowItsSourceAsAClickDoes)
{
    const QString a = insertSource(QStringLiteral("甲"), QStringLiteral("http://127.0.0.1:9/a"), -1);
    const QString b = insertSource(QStringLiteral("乙"), QStringLiteral("http://127.0.0.1:9/b"), 0);
    SourcesWindow &w = open();
    QTreeWidget *view = list();
    w.activateWindow();
    // Keyboard focus follows only in an active window, and the Tab steps below depend on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Reached with Tab, the list marks its first row without selecting it: Space chooses and shows it.
    control<QWidget>("Check1")->setFocus();
    // Steps through whatever controls lie between Check1 and the list, so the test does not depend
    // on their number.
    while (QApplication::focusWidget() != view)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(view->selectedItems().isEmpty());
    QTest::keyClick(view, Qt::Key_Space);
    ASSERT_EQ(display.calls.size(), 1);
    EXPECT_EQ(display.calls.at(0).at(0), QStringLiteral("http://127.0.0.1:9/a"));
    EXPECT_TRUE(row(0)->isSelected());

    const struct {
        Qt::Key move;
        Qt::Key key;
        QStringList shown;
    } cases[] = {
        {Qt::Key_Home, Qt::Key_Return, {QStringLiteral("http://127.0.0.1:9/a"), a, QStringLiteral("甲")}},
        {Qt::Key_Down, Qt::Key_Space, {QStringLiteral("http://127.0.0.1:9/b"), b, QStringLiteral("乙")}},
        {Qt::Key_Up, Qt::Key_Enter, {QStringLiteral("http://127.0.0.1:9/a"), a, QStringLiteral("甲")}},
        {Qt::Key_Down, Qt::Key_Enter, {QStringLiteral("http://127.0.0.1:9/b"), b, QStringLiteral("乙")}},
    };
    // The cases build on each other: the current row goes 0, 1, 0, 1. The record is cleared before
    // the move, so exactly one call also proves that moving alone shows nothing.
    for (const auto &c : cases) {
        SCOPED_TRACE(QTest::toString(c.key));
        display.calls.clear();
        QTest::keyClick(view, c.move);
        QTest::keyClick(view, c.key);
        settle();
        ASSERT_EQ(display.calls.size(), 1);
        EXPECT_EQ(display.calls.at(0), c.shown);
    }
    // Space shows and ticks nothing; Enter goes no further than the list.
    EXPECT_EQ(sources(), QStringLiteral("甲|http://127.0.0.1:9/a|-1\n乙|http://127.0.0.1:9/b|0"));
    // Both input boxes are empty here, so an Enter that got as far as the add button would have
    // brought up the message asking for a name and address.
    EXPECT_TRUE(boxes.informed.isEmpty());
    // The row's tick stays on the keyboard, with Ctrl.
    display.calls.clear();
    // The last case left row 1 current, so this ticks the second source and its gx goes from 0 to
    // -1.
    QTest::keyClick(view, Qt::Key_Space, Qt::ControlModifier);
    settle();
    EXPECT_EQ(sources(), QStringLiteral("甲|http://127.0.0.1:9/a|-1\n乙|http://127.0.0.1:9/b|-1"));
    EXPECT_TRUE(display.calls.isEmpty());
}

TEST_F(SourcesWindowTest, AltRPressesTheDeleteButtonAndEveryBoxAndListHasItsName)
{
    // The main window that owns it has its own Alt+R, RSS源.
    QWidget owner;
    auto *ownersButton = new QPushButton(QStringLiteral("&RSS源"), &owner);
    owner.show();
    SourcesWindow &w = open(nullptr, &owner);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Answering no ends the deletion at the question, so the question alone shows that the
    // shortcut arrived.
    boxes.answer = false;
    bool ownersPressed = false;
    QObject::connect(ownersButton, &QPushButton::clicked, [&] { ownersPressed = true; });
    // The focus widget may be null, and then the key goes to the window itself. Shortcuts are
    // matched for the whole window, so either target will do.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_R, Qt::AltModifier);
    // The button shows itself pressed a moment, then clicks.
    EXPECT_TRUE(waitUntil([&] { return !boxes.asked.isEmpty(); }));
    EXPECT_EQ(boxes.asked, QStringList{QStringLiteral("确定要删除当前记录吗")});
    EXPECT_FALSE(ownersPressed);
    const std::pair<const char *, const char16_t *> names[] = {
        {"Text1", u"名 称"}, {"Text2", u"rss地址"}, {"ListRss", u"RSS源列表"}};
    // The loop variable named control hides the fixture's method, hence the call through this.
    for (const auto &[control, name] : names)
        EXPECT_EQ(accessibleName(this->control<QWidget>(control)), QString::fromUtf16(name)) << control;
}

// The value in bs decides: -1 and 1 both keep the source, 0 lets it go. The null case leaves the
// column out of the insert, so it covers the default the table gives, which allows deletion as
// well.
TEST_F(SourcesWindowTest, DeletingKeepsBuiltInSourcesAndRemovesOthers)
{
    const struct {
        const char *bs;
        bool deleted;
    } cases[] = {{"-1", false}, {"1", false}, {"0", true}, {nullptr, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bs ? c.bs : "default");
        db.exec(QStringLiteral("delete from rssid"));
        // Assigned in place rather than replaced, because the window's services point at this
        // object. It also brings back the default answer, which is yes.
        boxes = FakeMessageBoxes();
        insertSource(QStringLiteral("keep"), QStringLiteral("http://127.0.0.1:9/keep"), 0);
        if (c.bs)
            insertSource(QStringLiteral("target"), QStringLiteral("http://127.0.0.1:9/t"), 0, QLatin1String(c.bs));
        else
            db.exec(QStringLiteral("insert into rssid (bt, lj) values ('target', 'http://127.0.0.1:9/t')"));
        open();
        select(1);
        control<QPushButton>("Command2")->click();

        // The question comes for a built-in source as well; the refusal follows only after the
        // user has agreed.
        EXPECT_EQ(boxes.asked, QStringList{QStringLiteral("确定要删除当前记录吗")});
        EXPECT_EQ(boxes.titles.first(), QString());
        if (c.deleted) {
            EXPECT_TRUE(boxes.informed.isEmpty());
            EXPECT_EQ(sources(), QStringLiteral("keep|http://127.0.0.1:9/keep|0"));
            EXPECT_EQ(shownRows(), QStringList{QStringLiteral("keep|http://127.0.0.1:9/keep|-")});
        } else {
            EXPECT_EQ(boxes.informed, QStringList{QStringLiteral("只读标题不删除")});
            EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from rssid")).toInt(), 2);
        }
    }
}

TEST_F(SourcesWindowTest, AnsweringNoOrSelectingNothingDeletesNothing)
{
    insertSource(QStringLiteral("甲"), QStringLiteral("http://127.0.0.1:9/a"), 0);
    open();
    select(0);
    boxes.answer = false;
    control<QPushButton>("Command2")->click();
    EXPECT_EQ(boxes.asked.size(), 1);
    EXPECT_TRUE(boxes.informed.isEmpty());
    EXPECT_EQ(sources(), QStringLiteral("甲|http://127.0.0.1:9/a|0"));

    boxes.answer = true;
    // With nothing selected and a yes to the question, the window gives the same message as for a
    // built-in source and leaves the table alone.
    list()->clearSelection();
    control<QPushButton>("Command2")->click();
    EXPECT_EQ(boxes.informed, QStringList{QStringLiteral("只读标题不删除")});
    EXPECT_EQ(sources(), QStringLiteral("甲|http://127.0.0.1:9/a|0"));
}

// A list longer than a slice fills over turns of the loop; what the user
// or an import does meanwhile acts on the store as it stands, and the list
// ends as the store is, every source once, in its order.
TEST_F(SourcesWindowTest, AListOfThousandsFillsOverTurnsAndWhatHappensMeanwhileEndsAsTheStoreIs)
{
    // The recursive query counts from 0 to count - 1, so a count of 3 inserts prefix0, prefix1 and
    // prefix2, with the even ones ticked. The space in "i % 2" matters: written together, the
    // percent sign and the 2 would be taken for the prefix placeholder.
    const auto addMany = [&](const QString &prefix, int count) {
        db.exec(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
                               "insert into rssid (bt, lj, gx, bs) select '%2' || i, 'http://127.0.0.1:9/%2' || i, "
                               "case when i % 2 = 0 then -1 else 0 end, 0 from n")
                    .arg(count - 1)
                    .arg(prefix));
    };
    // Builds the same text as shownRows() straight from the table, x for any gx other than 0, so
    // list and table can be compared as one string.
    const auto stored = [&] {
        return db.joined(QStringLiteral("select bt || '|' || lj || '|' || case gx when 0 then '-' else 'x' end "
                                        "from rssid order by rowid"));
    };
    // Derived from the slice size so that it grows along with it; a fixed number could come to fit
    // into a single turn.
    const int count = 2 * ListRows::kAddedPerTurn + 500;
    // Waits for at least as many rows as the table holds, not for exactly that many. Rows listed
    // twice would overshoot the total, and the comparison at the end then reports them.
    const auto filled = [&] {
        const int total = db.scalar(QStringLiteral("select count(*) from rssid")).toInt();
        if (!waitUntil([&] { return list()->topLevelItemCount() >= total; }))
            return false;
        // Rows still to come would come now.
        QTest::qWait(50);
        return shownRows().join(u'\n') == stored();
    };
    addMany(QStringLiteral("源"), count);

    open();
    EXPECT_EQ(list()->topLevelItemCount(), ListRows::kAddedAtOnce) << "the first rows are there at once";
    EXPECT_TRUE(filled()) << "opening";

    // Two imports beside the window, the second while the first one's list fills.
    addMany(QStringLiteral("导入甲"), 700);
    // The window does not watch the table, so rows added beside it appear only after this call.
    // The second call arrives while the first is still adding rows and has to replace that run, or
    // sources would be listed twice.
    window()->FillSourceList();
    addMany(QStringLiteral("导入乙"), 300);
    window()->FillSourceList();
    EXPECT_TRUE(filled()) << "a refill while one fills";

    // A tick while the list fills: stored, and the list shows it once filled again.
    window()->FillSourceList();
    // Row 0 has an even number and is therefore ticked. It can be used right away because the
    // first rows are added within the call.
    ASSERT_EQ(row(0)->checkState(0), Qt::Checked);
    row(0)->setCheckState(0, Qt::Unchecked);
    // Read without settle(): the tick is written as it happens, and only the redrawing of the list
    // waits.
    EXPECT_EQ(db.scalar(QStringLiteral("select gx from rssid order by rowid limit 1")).toInt(), 0);
    EXPECT_TRUE(filled()) << "a tick while it fills";

    // Closed while it fills: the window goes with the rows it still had to list.
    window()->FillSourceList();
    window()->close();
    settle();
    EXPECT_EQ(window(), nullptr);
    // Gives the event loop a chance to run a slice that was still planned when the window was
    // destroyed.
    QTest::qWait(50);
    // The two imports added 700 and 300 sources, and neither the tick nor the closing removed any.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from rssid")).toInt(), count + 1000);
}

TEST_F(SourcesWindowTest, DeletingASourceKeepsItsItemsAndTheOthersKeepTheirNumbers)
{
    const QString gone = insertSource(QStringLiteral("甲"), QStringLiteral("http://127.0.0.1:9/a"), 0);
    const QString kept = insertSource(QStringLiteral("乙"), QStringLiteral("http://127.0.0.1:9/b"), 0);
    // An item belongs to its source through id, so this one hangs on the source about to be
    // deleted.
    db.exec(QStringLiteral("insert into newrss (id, bt, lj) values ('%1', 'item', 'http://127.0.0.1:9/a/1')").arg(gone));
    open();
    select(0);
    control<QPushButton>("Command2")->click();
    // The item stays in newrss under the id of the deleted source.
    EXPECT_EQ(db.joined(QStringLiteral("select id || '|' || bt from newrss")), gone + QStringLiteral("|item"));

    ASSERT_EQ(list()->topLevelItemCount(), 1);
    clickAt(row(0), false);
    ASSERT_EQ(display.calls.size(), 1);
    // The remaining source is now at row 0 but is still shown under its own id: ids come from the
    // record and not from the row's position.
    EXPECT_EQ(display.calls.at(0).at(1), kept);
}

// Runs one add per case against an empty table. A name with an address is stored without loading
// anything, an address alone is loaded for its title, and with both boxes empty the window asks
// for input.
TEST_F(SourcesWindowTest, AddingFollowsWhatTheUserFilledIn)
{
    const auto feed = [](const QByteArray &body, int status = 200) {
        LoopbackHttpServer::Response response;
        response.status = status;
        response.body = body;
        return response;
    };
    server.setResponse(QStringLiteral("/titled"), feed(rssDocumentOf(QStringLiteral("t"), 1)));
    // A title element that is present but empty leads to the request for input, and nothing is
    // stored. A feed with no title element at all, as in /untitled, is stored without a name.
    server.setResponse(QStringLiteral("/empty-title"), feed(rssDocument({}, QString())));
    // The body holds a readable title on purpose: with status 404 it must not be used, so the
    // stored name is empty and not "x".
    server.setResponse(QStringLiteral("/gone"), feed("<rss><channel><title>x</title></channel></rss>", 404));
    server.setResponse(QStringLiteral("/not-xml"), feed("<html><body>no feed"));
    server.setResponse(QStringLiteral("/untitled"), feed("<rss version=\"2.0\"><channel><item><title>i</title></item></channel></rss>"));
    // Two traps in one feed: an entry's title stands before the feed's own, and the text is
    // escaped twice. XML reading turns "&amp;amp;" into "&amp;", and the name is stored like that
    // without a second decoding.
    server.setResponse(QStringLiteral("/atom"), feed("<feed xmlns='http://www.w3.org/2005/Atom'><entry><title>e</title></entry>"
                                                     "<title type='html'>Atom &amp;amp; 频道</title></feed>"));
    // The image's title stands before the channel's and must not be taken for the name of the
    // feed.
    server.setResponse(QStringLiteral("/rdf"), feed("<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'"
                                                    " xmlns='http://purl.org/rss/1.0/'><image><title>图</title></image>"
                                                    "<channel><title>RDF 频道</title></channel></rdf:RDF>"));

    const struct {
        const char *trace;
        QString name;
        QString path;   // empty: Text2 stays empty
        bool probe;
        QString message;
        QString storedName;   // null: nothing stored
    } cases[] = {
        {"both empty", {}, {}, false, QStringLiteral("请输入名称和地址!"), {}},
        {"feed with a title", {}, QStringLiteral("/titled"), true, {}, QStringLiteral("测试频道")},
        {"empty title element", {}, QStringLiteral("/empty-title"), true, QStringLiteral("请输入名称和地址!"), {}},
        {"unreadable address", {}, QStringLiteral("/gone"), true, {}, QStringLiteral("")},
        {"not a feed", {}, QStringLiteral("/not-xml"), true, {}, QStringLiteral("")},
        {"no title element", {}, QStringLiteral("/untitled"), true, {}, QStringLiteral("")},
        {"Atom feed", {}, QStringLiteral("/atom"), true, {}, QStringLiteral("Atom &amp; 频道")},
        {"RSS 1.0 channel", {}, QStringLiteral("/rdf"), true, {}, QStringLiteral("RDF 频道")},
        {"name and address", QStringLiteral("我的"), QStringLiteral("/unprobed"), false, {}, QStringLiteral("我的")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trace);
        db.exec(QStringLiteral("delete from rssid"));
        boxes = FakeMessageBoxes();
        open();
        const QString address = c.path.isEmpty() ? QString() : server.url(c.path);
        add(c.name, address, c.probe);

        // The server counts for the whole test, which works here because no two cases ask for the
        // same path.
        EXPECT_EQ(server.requestCount(c.path), c.probe ? 1 : 0);
        EXPECT_EQ(boxes.informed, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // A null and an empty QString compare equal, so isNull() is what separates "nothing
        // stored" from "stored without a name".
        if (c.storedName.isNull()) {
            EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from rssid")).toInt(), 0);
            EXPECT_EQ(list()->topLevelItemCount(), 0);
        } else {
            EXPECT_EQ(sources(), c.storedName + u'|' + address + QStringLiteral("|-1"));
            EXPECT_EQ(shownRows(), QStringList{c.storedName + u'|' + address + QStringLiteral("|x")});
            EXPECT_EQ(row(0)->text(3), db.scalar(QStringLiteral("select id from rssid")).toString());
            // A source the user adds has bs 0 and can therefore be deleted again.
            EXPECT_EQ(db.scalar(QStringLiteral("select bs from rssid")).toInt(), 0);
        }
        // The boxes keep what they hold, a probed title included.
        EXPECT_EQ(control<QLineEdit>("Text1")->text(), c.storedName.isNull() ? c.name : c.storedName);
        EXPECT_EQ(control<QLineEdit>("Text2")->text(), address);
    }
}

// The name the program read from one feed is not the user's name for the next
// address: that one is read for its own. A name the user typed stays.
TEST_F(SourcesWindowTest, ANameReadFromAFeedGivesWayToTheNextAddressTyped)
{
    LoopbackHttpServer::Response first;
    first.body = rssDocument({}, QStringLiteral("甲频道"));
    server.setResponse(QStringLiteral("/a.xml"), first);
    LoopbackHttpServer::Response second;
    second.body = rssDocument({}, QStringLiteral("乙频道"));
    server.setResponse(QStringLiteral("/b.xml"), second);
    open();
    // After this add the title that was read, 甲频道, stands in Text1 as if typed. The rest of the
    // test depends on the window knowing the difference.
    add({}, server.url(QStringLiteral("/a.xml")), true);
    auto *text1 = control<QLineEdit>("Text1");
    auto *text2 = control<QLineEdit>("Text2");
    auto *command1 = control<QPushButton>("Command1");
    ASSERT_EQ(text1->text(), QStringLiteral("甲频道"));

    text2->selectAll();
    // Typed key by key, since setText() raises textChanged but not textEdited, which a line edit
    // emits for the user's own edits.
    QTest::keyClicks(text2, server.url(QStringLiteral("/b.xml")));
    // The name is cleared while the address is being typed, before the add. Otherwise the click
    // would find both boxes filled and store the second feed under the first one's title.
    EXPECT_EQ(text1->text(), QString());
    command1->click();
    ASSERT_TRUE(waitUntil([&] { return command1->isEnabled(); }));
    EXPECT_EQ(server.requestCount(QStringLiteral("/b.xml")), 1);

    // Typed over the feed's title, the name is the user's.
    text1->selectAll();
    QTest::keyClicks(text1, QStringLiteral("mine"));
    text2->selectAll();
    QTest::keyClicks(text2, server.url(QStringLiteral("/c.xml")));
    EXPECT_EQ(text1->text(), QStringLiteral("mine"));
    command1->click();
    ASSERT_TRUE(waitUntil([&] { return command1->isEnabled(); }));
    // With a name in place the address is not loaded, so it does not matter that the server has
    // nothing to give at /c.xml.
    EXPECT_EQ(server.requestCount(QStringLiteral("/c.xml")), 0);
    EXPECT_EQ(sources(), QStringLiteral("甲频道|%1|-1\n乙频道|%2|-1\nmine|%3|-1")
                             .arg(server.url(QStringLiteral("/a.xml")), server.url(QStringLiteral("/b.xml")),
                                  server.url(QStringLiteral("/c.xml"))));
}

// A second start or a browser's feed: link may hand over an address while an
// add still reads its feed: it is in the boxes once that add ends.
TEST_F(SourcesWindowTest, AnAddressOfferedWhileAnAddReadsItsFeedIsOfferedWhenItEnds)
{
    ManualFetcher manual;
    FeedReader manualReader(manual);
    SourcesWindow &w = open(&manualReader);
    auto *text1 = control<QLineEdit>("Text1");
    auto *text2 = control<QLineEdit>("Text2");
    auto *command1 = control<QPushButton>("Command1");
    text2->setText(QStringLiteral("http://127.0.0.1:9/first.xml"));
    command1->click();
    ASSERT_FALSE(command1->isEnabled());
    w.offerAddress(QStringLiteral("http://127.0.0.1:9/earlier.xml"));
    w.offerAddress(QStringLiteral("http://127.0.0.1:9/offered.xml"));
    // While the add runs, the box keeps the address being read, so what is stored and what the
    // user sees stay the same.
    EXPECT_EQ(text2->text(), QStringLiteral("http://127.0.0.1:9/first.xml"));

    FetchResult result;
    result.ok = true;
    result.body = rssDocument({}, QStringLiteral("第一"));
    manual.pending(result);
    ASSERT_TRUE(waitUntil([&] { return command1->isEnabled(); }));
    EXPECT_EQ(sources(), QStringLiteral("第一|http://127.0.0.1:9/first.xml|-1"));
    // Of the two addresses handed over during the add, the later one is kept and the earlier one
    // is dropped.
    EXPECT_EQ(text2->text(), QStringLiteral("http://127.0.0.1:9/offered.xml"));
    // The title just read belongs to the stored source. Left in the box it would become the name
    // of the offered address.
    EXPECT_EQ(text1->text(), QString());
}

TEST_F(SourcesWindowTest, AWebPageAddressAddsTheFeedThePageNames)
{
    const auto page = [](const QByteArray &head) {
        LoopbackHttpServer::Response response;
        response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
        response.body = "<!DOCTYPE html><html><head><title>站点</title>" + head + "</head><body><p>首页</body></html>";
        return response;
    };
    // The two links are relative in different ways: this one starts at the server's root, the
    // other at the page's own folder. On /site/one.html, "feeds/rss.xml" leads to
    // /site/feeds/rss.xml.
    const QByteArray atom = "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"Atom 全文\" href=\"/site/atom.xml\">";
    const QByteArray rss = "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"RSS 要闻\" href=\"feeds/rss.xml\">";
    server.setResponse(QStringLiteral("/site/one.html"), page(rss));
    server.setResponse(QStringLiteral("/site/two.html"), page(atom + rss));
    server.setResponse(QStringLiteral("/site/none.html"), page("<link rel=\"stylesheet\" href=\"s.css\">"));
    LoopbackHttpServer::Response feed;
    feed.body = rssDocument({}, QStringLiteral("要闻频道"));
    server.setResponse(QStringLiteral("/site/feeds/rss.xml"), feed);
    feed.body = "<feed xmlns='http://www.w3.org/2005/Atom'><title>全文频道</title></feed>";
    server.setResponse(QStringLiteral("/site/atom.xml"), feed);
    // The redirect moves the page into another folder. Resolved against /go the link would be
    // /feeds/rss.xml, which has no response here; resolved against /site/one.html it is
    // /site/feeds/rss.xml.
    LoopbackHttpServer::Response moved;
    moved.status = 302;
    moved.headers = {{"Location", "/site/one.html"}};
    server.setResponse(QStringLiteral("/go"), moved);
    const QString rssFeed = server.url(QStringLiteral("/site/feeds/rss.xml"));
    const QString atomFeed = server.url(QStringLiteral("/site/atom.xml"));
    const QList<FeedLink> both{{atomFeed, QStringLiteral("Atom 全文")}, {rssFeed, QStringLiteral("RSS 要闻")}};

    const struct {
        const char *trace;
        QString page;
        std::optional<qsizetype> choice;
        QList<QList<FeedLink>> offered;
        QString storedName;      // null: nothing stored
        QString storedAddress;   // empty: the page's
    } cases[] = {
        {"one feed", QStringLiteral("/site/one.html"), {}, {}, QStringLiteral("要闻频道"), rssFeed},
        // Its relative link is relative to where the page was found.
        {"one feed, the page reached by a redirect", QStringLiteral("/go"), {}, {}, QStringLiteral("要闻频道"), rssFeed},
        {"two feeds, the second chosen", QStringLiteral("/site/two.html"), 1, {both}, QStringLiteral("要闻频道"), rssFeed},
        {"two feeds, the first chosen", QStringLiteral("/site/two.html"), 0, {both}, QStringLiteral("全文频道"), atomFeed},
        {"two feeds, none chosen", QStringLiteral("/site/two.html"), std::nullopt, {both}, {}, {}},
        // As any address that is no feed: stored as typed, without a name.
        {"no feed", QStringLiteral("/site/none.html"), {}, {}, QStringLiteral(""), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trace);
        db.exec(QStringLiteral("delete from rssid"));
        offered.clear();
        choice = c.choice;
        open();
        const QString pageAddress = server.url(c.page);
        add({}, pageAddress, true);

        // The dialog appears only when the page names more than one feed, and the feeds are
        // offered in the page's order with their links already absolute.
        EXPECT_EQ(offered, c.offered);
        EXPECT_TRUE(boxes.informed.isEmpty()) << boxes.informed.join(u'|').toStdString();
        const QString stored = c.storedAddress.isEmpty() ? pageAddress : c.storedAddress;
        if (c.storedName.isNull()) {
            EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from rssid")).toInt(), 0);
        } else {
            // The stored name is the title inside the feed, such as 要闻频道, and not the title the
            // page gives to its link, RSS 要闻.
            EXPECT_EQ(sources(), c.storedName + u'|' + stored + QStringLiteral("|-1"));
            EXPECT_EQ(shownRows(), QStringList{c.storedName + u'|' + stored + QStringLiteral("|x")});
        }
        // The boxes show what was stored.
        EXPECT_EQ(control<QLineEdit>("Text1")->text(), c.storedName.isNull() ? QString() : c.storedName);
        EXPECT_EQ(control<QLineEdit>("Text2")->text(), stored);
    }
    // The page once per add, a feed only once chosen.
    EXPECT_EQ(server.requestCount(QStringLiteral("/site/two.html")), 3);
    // Only the case that chooses the first feed loads this one; being offered is not enough.
    EXPECT_EQ(server.requestCount(QStringLiteral("/site/atom.xml")), 1);
    // Three cases end at this feed: the single link, the redirect and the second choice.
    EXPECT_EQ(server.requestCount(QStringLiteral("/site/feeds/rss.xml")), 3);
    EXPECT_EQ(server.requestCount(QStringLiteral("/site/s.css")), 0);
}

TEST_F(SourcesWindowTest, ClosingTheWindowWhileTheUserChoosesAFeedAddsNothing)
{
    ManualFetcher manual;
    FeedReader manualReader(manual);
    open(&manualReader);
    // Names the second feed, /b.xml, so a window that carried on after being closed would have
    // something to load.
    choice = 1;
    // As when the user closes the window while the dialog is up.
    whileChoosing = [this] {
        window()->close();
        settle();
    };
    control<QLineEdit>("Text2")->setText(QStringLiteral("http://127.0.0.1:9/page"));
    control<QPushButton>("Command1")->click();
    FetchResult page;
    // Filled in by hand as a load would do it. The page's links are relative, and url is the
    // address they start from.
    page.ok = true;
    page.url = QUrl(QStringLiteral("http://127.0.0.1:9/page"));
    page.body = "<link rel=alternate type=application/rss+xml href=/a.xml><link rel=alternate type=application/rss+xml href=/b.xml>";
    manual.pending(page);
    // The answer does not lead to the dialog within the call above but through the event loop, so
    // the test has to wait for the offer.
    ASSERT_TRUE(waitUntil([&] { return !offered.isEmpty(); }));
    ASSERT_EQ(window(), nullptr);
    // The chosen feed would have been asked for as the choice returned.
    EXPECT_EQ(manual.addresses, QStringList{QStringLiteral("http://127.0.0.1:9/page")});
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from rssid")).toInt(), 0);
}

TEST_F(SourcesWindowTest, EnterInTheNameOrAddressBoxPressesAdd)
{
    open();
    struct Case {
        const char *box;
        QString name;
        QString address;
        Qt::Key key;
    };
    const Case cases[] = {
        {"Text1", QStringLiteral("甲"), QStringLiteral("http://127.0.0.1:9/a"), Qt::Key_Return},
        {"Text2", QStringLiteral("乙"), QStringLiteral("http://127.0.0.1:9/b"), Qt::Key_Enter},
    };
    // Both boxes are filled in each round, so the add needs no probe and the table can be read
    // straight after the last key press.
    for (const Case &c : cases) {
        control<QLineEdit>("Text1")->setText(c.name);
        control<QLineEdit>("Text2")->setText(c.address);
        QTest::keyClick(control<QLineEdit>(c.box), c.key);
    }
    EXPECT_EQ(sources(), QStringLiteral("甲|http://127.0.0.1:9/a|-1\n乙|http://127.0.0.1:9/b|-1"));
    // Enter elsewhere adds nothing.
    QTest::keyClick(list(), Qt::Key_Return);
    // The boxes still hold the second source. If Enter on the list pressed the add button, the
    // window would report that source as already stored.
    EXPECT_TRUE(boxes.informed.isEmpty());
}

// A name without an address is a keyword, and its address is built from the endpoint. Option2,
// ticked at the start, puts "title" before the word and Option1 leaves it out.
TEST_F(SourcesWindowTest, KeywordSourcesGetTheSearchAddressForEitherOption)
{
    open();
    const QString keyword = QStringLiteral(" 鸿 A&B ");
    add(keyword, {});
    control<QRadioButton>("Option1")->click();
    add(keyword, {});
    EXPECT_TRUE(boxes.informed.isEmpty());
    // The word goes in exactly as typed, with its blanks and its "&". Since the two addresses
    // differ, both sources are stored although they share a name.
    const QString title = QStringLiteral("http://127.0.0.1:9/ns?word=title 鸿 A&B &tn=newsrss&sr=0&cl=2&rn=20&ct=0");
    const QString full = QStringLiteral("http://127.0.0.1:9/ns?word= 鸿 A&B &tn=newsrss&sr=0&cl=2&rn=20&ct=0");
    EXPECT_EQ(sources(), keyword + u'|' + title + QStringLiteral("|-1\n") + keyword + u'|' + full + QStringLiteral("|-1"));
    EXPECT_EQ(shownRows(), (QStringList{keyword + u'|' + title + QStringLiteral("|x"), keyword + u'|' + full + QStringLiteral("|x")}));
    EXPECT_EQ(control<QLineEdit>("Text1")->text(), keyword);
    EXPECT_TRUE(control<QRadioButton>("Option1")->isChecked());
    EXPECT_EQ(server.totalRequests(), 0);
}

TEST_F(SourcesWindowTest, AnAddressAlreadyStoredIsRefusedWhateverTheCaseOfItsSchemeAndHost)
{
    insertSource(QStringLiteral("feed"), QStringLiteral("http://Local.Example:9/Feed.xml"), 0);
    open();
    add(QStringLiteral("again"), QStringLiteral("HTTP://LOCAL.EXAMPLE:9/Feed.xml"));
    add(QStringLiteral("pasted"), QStringLiteral(" feed://local.example:9/Feed.xml "));
    add(QStringLiteral("Word"), {});
    add(QStringLiteral("Word"), {});
    // Refused are the two spellings of the stored address and the second "Word"; the first "Word"
    // was new.
    EXPECT_EQ(boxes.informed, QStringList(3, QStringLiteral("此RSS已存在!")));
    // Path and query are the site's own: their case makes another source.
    add(QStringLiteral("lower"), QStringLiteral("http://local.example:9/feed.xml"));
    add(QStringLiteral("wORD"), {});
    EXPECT_EQ(boxes.informed.size(), 3);
    const QString keyword = QStringLiteral("&tn=newsrss&sr=0&cl=2&rn=20&ct=0|-1");
    // A refused add changes nothing in the stored record: the address keeps its spelling and gx
    // stays 0.
    EXPECT_EQ(sources(), QStringLiteral("feed|http://Local.Example:9/Feed.xml|0\nWord|") + kEndpoint + QStringLiteral("?word=titleWord")
                             + keyword + QStringLiteral("\nlower|http://local.example:9/feed.xml|-1\nwORD|") + kEndpoint
                             + QStringLiteral("?word=titlewORD") + keyword);
    EXPECT_EQ(list()->topLevelItemCount(), 4);
}

TEST_F(SourcesWindowTest, PastedAddressesAreStoredAndProbedAsFeedAddresses)
{
    LoopbackHttpServer::Response titled;
    titled.body = rssDocumentOf(QStringLiteral("t"), 1);
    server.setResponse(QStringLiteral("/titled"), titled);
    const QString http = server.url(QStringLiteral("/titled"));
    // Host, port and path without the scheme, from which the cases build the forms a user might
    // paste.
    const QString bare = http.sliced(QStringLiteral("http://").size());
    const struct {
        const char *trace;
        QString name;
        QString typed;
        bool probe;
        QString stored;
    } cases[] = {
        {"feed:// with blanks, probed", {}, QStringLiteral("  feed://") + bare + QStringLiteral(" "), true, QStringLiteral("测试频道|") + http},
        {"feed:http://, probed", {}, QStringLiteral("feed:") + http, true, QStringLiteral("测试频道|") + http},
        {"no scheme, probed", {}, bare, true, QStringLiteral("测试频道|") + http},
        {"no scheme, named", QStringLiteral("我的"), bare + QStringLiteral("?x=1"), false, QStringLiteral("我的|") + http + QStringLiteral("?x=1")},
        {"feed:https:// with a name", QStringLiteral("安全"), QStringLiteral("FEED:https://news.example/rss\t"), false,
         QStringLiteral("安全|https://news.example/rss")},
        {"only blanks with a name: a keyword", QStringLiteral("词"), QStringLiteral("   "), false,
         QStringLiteral("词|") + kEndpoint + QStringLiteral("?word=title词&tn=newsrss&sr=0&cl=2&rn=20&ct=0")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trace);
        db.exec(QStringLiteral("delete from rssid"));
        // The cases share one path and the server keeps counting, so each compares the growth
        // since its own start.
        const int requests = server.requestCount(QStringLiteral("/titled"));
        open();
        add(c.name, c.typed, c.probe);
        EXPECT_EQ(server.requestCount(QStringLiteral("/titled")) - requests, c.probe ? 1 : 0);
        EXPECT_EQ(sources(), c.stored + QStringLiteral("|-1"));
        // A probe fills the boxes with what it found, the address as stored.
        EXPECT_EQ(control<QLineEdit>("Text2")->text(), c.probe ? http : c.typed);
        EXPECT_TRUE(boxes.informed.isEmpty()) << boxes.informed.join(u',').toStdString();
    }
}

// Typed without a scheme, an address is stored as https where a server answers
// https there, an error status too; as http where none does. A scheme typed is
// the only one tried.
TEST_F(SourcesWindowTest, AnAddressTypedWithoutASchemeIsStoredAsHttpsWhereHttpsAnswers)
{
    // Stops the test where Qt has no TLS, since the secure server could not answer and each case
    // would come out as plain http.
    ASSERT_TRUE(QSslSocket::supportsSsl());
    const TrustedTestAuthority authority;
    LoopbackHttpServer secure(LoopbackHttpServer::Tls{tlsFixture("trusted.pem"), tlsFixture("leaf.key")});
    LoopbackHttpServer::Response feed;
    feed.body = rssDocument({}, QStringLiteral("频道"));
    secure.setResponse(QStringLiteral("/feed.xml"), feed);
    server.setResponse(QStringLiteral("/feed.xml"), feed);
    const auto bare = [](const QString &url) { return url.sliced(url.indexOf(u':') + 3); };
    const struct {
        const char *trace;
        QString typed;
        QString stored;
        int tlsHellos;   // refused by the plain server
    } cases[] = {
        {"https answers", bare(secure.url(QStringLiteral("/feed.xml"))),
         QStringLiteral("频道|") + secure.url(QStringLiteral("/feed.xml")), 0},
        {"https answers 404", bare(secure.url(QStringLiteral("/gone.xml"))), u'|' + secure.url(QStringLiteral("/gone.xml")), 0},
        {"only http answers", bare(server.url(QStringLiteral("/feed.xml"))),
         QStringLiteral("频道|") + server.url(QStringLiteral("/feed.xml")), 1},
        {"http typed", server.url(QStringLiteral("/feed.xml")), QStringLiteral("频道|") + server.url(QStringLiteral("/feed.xml")), 0},
        {"https typed on a plain server", QStringLiteral("https://") + bare(server.url(QStringLiteral("/feed.xml"))),
         QStringLiteral("|https://") + bare(server.url(QStringLiteral("/feed.xml"))), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trace);
        db.exec(QStringLiteral("delete from rssid"));
        // Both servers live through the whole loop, so the counts are taken before each case and
        // compared as differences.
        const int hellos = server.tlsHellos();
        const int plainRequests = server.totalRequests();
        const int secureRequests = secure.totalRequests();
        open();
        add({}, c.typed, true);
        EXPECT_EQ(sources(), c.stored + QStringLiteral("|-1"));
        // A hello counts an attempt at https on the plain server. It is 1 when the scheme was left
        // out or typed as https, and 0 when http was typed, which shows that no other scheme was
        // tried.
        EXPECT_EQ(server.tlsHellos() - hellos, c.tlsHellos);
        // One load answered, by the server whose address is stored.
        EXPECT_EQ(secure.totalRequests() - secureRequests, c.stored.contains(secure.url({})) ? 1 : 0);
        // With https typed for the plain server the stored address begins with https and does not
        // contain this server's http address, so no request is expected although a hello arrived.
        EXPECT_EQ(server.totalRequests() - plainRequests, c.stored.contains(server.url({})) ? 1 : 0);
    }
}

TEST_F(SourcesWindowTest, UntickedUpdateBoxStoresTheSourceUnticked)
{
    insertSource(QStringLiteral("甲"), QStringLiteral("http://127.0.0.1:9/a"), -1);
    open();
    // The box is ticked when the window opens, so one click turns it off.
    control<QCheckBox>("Check1")->click();
    add(QStringLiteral("乙"), QStringLiteral("http://127.0.0.1:9/b"));
    EXPECT_EQ(sources(), QStringLiteral("甲|http://127.0.0.1:9/a|-1\n乙|http://127.0.0.1:9/b|0"));
    EXPECT_EQ(shownRows(), (QStringList{QStringLiteral("甲|http://127.0.0.1:9/a|x"), QStringLiteral("乙|http://127.0.0.1:9/b|-")}));
    EXPECT_EQ(row(1)->text(3), db.scalar(QStringLiteral("select max(id) from rssid")).toString());
    // The box stays as the user left it and applies to the next add too.
    EXPECT_FALSE(control<QCheckBox>("Check1")->isChecked());
}

TEST_F(SourcesWindowTest, TheProbeHoldsTheAddRowAndClosingTheWindowCancelsIt)
{
    ManualFetcher manual;
    FeedReader manualReader(manual);
    open(&manualReader);
    auto *text1 = control<QLineEdit>("Text1");
    auto *text2 = control<QLineEdit>("Text2");
    auto *command1 = control<QPushButton>("Command1");
    text2->setText(QStringLiteral("http://127.0.0.1:9/slow"));
    command1->click();
    // The load starts within the click, and the fetcher sees the address before any event is
    // processed.
    EXPECT_EQ(manual.addresses, QStringList{QStringLiteral("http://127.0.0.1:9/slow")});
    EXPECT_FALSE(command1->isEnabled());
    // The boxes are locked but still readable, so the address being read cannot change before it
    // is stored.
    EXPECT_TRUE(text1->isReadOnly());
    EXPECT_TRUE(text2->isReadOnly());

    FetchResult result;
    result.ok = true;
    result.body = rssDocument({}, QStringLiteral("慢"));
    manual.pending(result);
    // The answer is read off the GUI thread and comes back through the event loop.
    ASSERT_TRUE(waitUntil([&] { return command1->isEnabled(); }));
    EXPECT_FALSE(text1->isReadOnly());
    EXPECT_EQ(sources(), QStringLiteral("慢|http://127.0.0.1:9/slow|-1"));

    text2->setText(QStringLiteral("http://127.0.0.1:9/slower"));
    // The title 慢 from the first add is still in the box. With a name in place the click would
    // store the source at once and there would be no probe to cancel.
    text1->clear();
    command1->click();
    // A copy of the shared pointer keeps the ticket readable whatever the window does with its
    // own.
    const auto ticket = manual.ticket;
    window()->close();
    // Checked before settle(), so the cancel has to come from close() itself and not from the
    // later deletion.
    EXPECT_TRUE(ticket->cancelled);
    settle();
    EXPECT_EQ(window(), nullptr);
    // Just the source from the first add; the cancelled one left nothing behind.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from rssid")).toInt(), 1);
}

// Only -1 and 1 count as on and are left as stored. Anything else, here 0, 2 and NULL, shows as
// off and is written back as 0 while the window loads.
TEST_F(SourcesWindowTest, SettingBoxesShowTheirRowsAndRewriteAnOffValueAtLoad)
{
    const struct {
        const char *stored;
        bool ticked;
        const char *after;
    } cases[] = {{"-1", true, "-1"}, {"1", true, "1"}, {"0", false, "0"}, {"2", false, "0"}, {"null", false, "0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        setSetting("yc", QLatin1String(c.stored));
        setSetting("gb", QLatin1String(c.stored));
        open();
        EXPECT_EQ(control<QCheckBox>("Check3")->isChecked(), c.ticked);
        EXPECT_EQ(control<QCheckBox>("Check4")->isChecked(), c.ticked);
        // The single arg() fills both places, as the two settings were given the same value.
        EXPECT_EQ(settings(), QStringLiteral("yc=%1\ngb=%1").arg(QLatin1String(c.after)));
    }
}

// A box writes 1 for on, so a setting that came in as -1 ends as 1 after being switched off and on
// again. The other row must not move.
TEST_F(SourcesWindowTest, ClickingASettingBoxWritesOneOrZeroIntoItsRowOnly)
{
    setSetting("yc", QStringLiteral("-1"));
    setSetting("gb", QStringLiteral("0"));
    open();
    control<QCheckBox>("Check3")->click();
    EXPECT_EQ(settings(), QStringLiteral("yc=0\ngb=0"));
    control<QCheckBox>("Check3")->click();
    EXPECT_EQ(settings(), QStringLiteral("yc=1\ngb=0"));
    control<QCheckBox>("Check4")->click();
    EXPECT_EQ(settings(), QStringLiteral("yc=1\ngb=1"));
}

// Without its row the setting shows as off. The box still follows the clicks, but no row is
// created, and the -1 of the other setting stays as it is.
TEST_F(SourcesWindowTest, AMissingSettingsRowShowsOffAndItsBoxWritesNothing)
{
    db.exec(QStringLiteral("delete from csb where csm = 'yc'"));
    setSetting("gb", QStringLiteral("-1"));
    open();
    auto *check3 = control<QCheckBox>("Check3");
    EXPECT_FALSE(check3->isChecked());
    check3->click();
    EXPECT_TRUE(check3->isChecked());
    check3->click();
    EXPECT_EQ(settings(), QStringLiteral("gb=-1"));
}

TEST_F(SourcesWindowTest, AutostartBoxShowsWhetherTheEntryNamesThisProgram)
{
    const QString name = AutostartSettings::valueName(kExecutable);
    const QString expected = AutostartSettings::expectedData(kExecutable);
    QString backslashed = expected;
    // Changes just the last separator, so the entry differs from the expected data by one
    // character. The comparison is exact, and this counts as an entry that does not name the
    // program.
    backslashed[backslashed.lastIndexOf(u'/')] = u'\\';

    const struct {
        const char *trace;
        std::optional<QString> entry;
        bool ticked;
        int removes;
    } cases[] = {
        {"correct", expected, true, 0},
        {"missing", std::nullopt, false, 1},
        {"backslash separator", backslashed, false, 1},
        {"other letter case", expected.toUpper(), false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trace);
        // Assigned in place, because the services handed to the window hold a pointer to this
        // object.
        autostart = FakeAutostart();
        if (c.entry)
            autostart.entries[name] = *c.entry;
        open();
        EXPECT_EQ(control<QCheckBox>("Check2")->isChecked(), c.ticked);
        // Opening the window already cleans up: unless the entry matches exactly, it is removed,
        // and the removal is tried even when there is no entry.
        EXPECT_EQ(autostart.removes, c.removes);
        EXPECT_EQ(autostart.writes, 0);
        EXPECT_EQ(autostart.entries.count(name), c.ticked ? 1u : 0u);
    }

    // The last case left the box unticked and the entry gone, so the first click writes the
    // expected data and the second takes it away.
    control<QCheckBox>("Check2")->click();
    EXPECT_EQ(autostart.entries, (std::map<QString, QString>{{name, expected}}));
    control<QCheckBox>("Check2")->click();
    EXPECT_TRUE(autostart.entries.empty());
}

TEST_F(SourcesWindowTest, AFailingAutostartBackendIsSilent)
{
    autostart.failing = true;
    open();
    auto *check2 = control<QCheckBox>("Check2");
    EXPECT_FALSE(check2->isChecked());
    check2->click();
    // The box keeps the user's tick although the write failed, and neither a message nor a
    // question comes up.
    EXPECT_TRUE(check2->isChecked());
    EXPECT_EQ(autostart.writes, 1);
    EXPECT_TRUE(boxes.informed.isEmpty());
    EXPECT_TRUE(boxes.asked.isEmpty());
}

TEST_F(SourcesWindowTest, LoadSkinsTheWindowAndItsButtons)
{
    SourcesWindow &w = open();
    // Checked straight after open() without settle(): the skin has to be in place when the window
    // is first shown.
    EXPECT_TRUE(buttonsSkinned(&w));
    EXPECT_TRUE(skinAttached(control<QWidget>("Command1")));
    EXPECT_TRUE(skinAttached(control<QWidget>("Command2")));
}
