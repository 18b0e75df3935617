/*
 * Drives the latest-news popup with real item storage and a real update cycle, while link opening
 * and the tray are replaced by recorders. The fixture owns all of these and hands pointers to them
 * to the popup it builds, so what the popup does shows in the fixture's own members. The usual
 * order is to store items or start timers, build the popup, act on it, then read the rows, timers,
 * store or recorded calls. Loading halts the cycle and takes the rows as they are then; closing
 * restarts Timer2 and empties the store.
 */
#include "views/LatestNewsPopup.h"

#include "feeds/FeedIngestion.h"
#include "feeds/FeedReader.h"
#include "feeds/NewItems.h"
#include "feeds/UpdateCycle.h"
#include "platform/NetworkFetcher.h"
#include "store/DatabaseView.h"
#include "support/QtPrinters.h"
#include "support/RecordingTray.h"
#include "support/ShownCaption.h"
#include "support/Wait.h"
#include "views/ItemOpener.h"
#include "widgets/ListRows.h"
#include "support/SkinProbe.h"

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace hyt;
using hyt::test::RecordingTray;

namespace {

// Both calls go into one list, so a test checks the order between opening and marking as well as
// the links, and an unwanted call shows up as an extra entry.
class RecordingOpener : public ItemOpener {
public:
    void OpenLink(const QString &link) override { calls << QStringLiteral("open ") + link; }
    void MarkItemRead(const QString &link) override { calls << QStringLiteral("mark ") + link; }
    QStringList calls;
};

class LatestNewsPopupTest : public ::testing::Test {
protected:
    // The body runs before the members are destroyed, so the popup goes while the store, cycle and
    // opener it points to still exist. If it has already deleted itself the pointer is null and
    // the delete does nothing.
    ~LatestNewsPopupTest() override { delete m_popup.data(); }

    // A failed assertion here returns from this helper only; the calling test runs on.
    void addItem(const QString &title, const QString &link, const QString &source)
    {
        // Title, link and source come back through rows(); the three values between them are the
        // same for every item.
        ASSERT_TRUE(newItems.append({title, link, QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("7"), source}));
    }

    // Builds a fresh popup and replaces an earlier one. The reference lasts until the next call or
    // until the popup is closed and its deferred delete has run.
    LatestNewsPopup &popup()
    {
        LatestNewsPopup::Services services;
        services.newItems = &newItems;
        services.cycle = &cycle;
        services.opener = &opener;
        services.showMainWindow = [this] { ++mainWindowShown; };
        // Handed over at this point, so a test has to set makeLinkStrip before it calls popup().
        // Left empty, the window still gets a vbgg1 widget, one without children.
        services.makeLinkStrip = makeLinkStrip;
        // The old popup goes before the new one is built, so two never work on the same store and
        // cycle together.
        delete m_popup.data();
        m_popup = new LatestNewsPopup(services);
        return *m_popup;
    }

    // Gives one string per row as title|source|link. The link is read from column 2, which the
    // user never sees because it is hidden.
    static QStringList rows(const LatestNewsPopup &p)
    {
        QStringList out;
        const QTreeWidget *list = p.ListView1();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = list->topLevelItem(i);
            out << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
        }
        return out;
    }

    // The row must exist and lie in the visible part of the list, because the click lands at a
    // real position in the viewport.
    static void doubleClick(LatestNewsPopup &p, int row)
    {
        QTreeWidget *list = p.ListView1();
        // Item views put off their layout; without forcing it here the row's rectangle could be
        // out of date or empty.
        list->doItemsLayout();
        const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
        // A view takes a double click only on the row its press began on.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    // Declaration order matters from here on: the reader takes the fetcher, the ingestion takes
    // the reader and stores, and the cycle takes the ingestion. Members are built top down and
    // destroyed bottom up, so each one outlives those that refer to it.
    NewItems newItems;
    RecordingOpener opener;
    NetworkFetcher fetcher;
    FeedReader reader{fetcher};
    DatabaseView items;
    DatabaseView sources;
    FeedIngestion ingestion{reader, items, newItems};
    UpdateCycle cycle{ingestion, sources, newItems};
    RecordingTray tray{cycle};
    int mainWindowShown = 0;
    std::function<QWidget *(QWidget *)> makeLinkStrip;

private:
    // Closing deletes the popup by itself, so a plain pointer would dangle here and be deleted
    // twice.
    QPointer<LatestNewsPopup> m_popup;
};

} // namespace

TEST_F(LatestNewsPopupTest, WindowHasItsDesign)
{
    LatestNewsPopup &p = popup();
    EXPECT_EQ(p.objectName(), QStringLiteral("Dialog4"));
    EXPECT_EQ(p.windowTitle(), QStringLiteral("最新资讯"));
    EXPECT_EQ(p.size(), QSize(402, 434));
    // Equal limits make the window a fixed size.
    EXPECT_EQ(p.minimumSize(), p.maximumSize());
    EXPECT_TRUE(p.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(p.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(p.windowType(), Qt::Window);
    EXPECT_TRUE(p.testAttribute(Qt::WA_DeleteOnClose));

    const auto *strip = p.findChild<QWidget *>(QStringLiteral("vbgg1"));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->geometry(), QRect(12, 0, 379, 57));
    EXPECT_TRUE(strip->children().isEmpty());
    // Neighbours overlap by one pixel: the strip covers y 0 to 56 and the list starts at 56; the
    // list covers up to 408 and the button starts at 408.
    EXPECT_EQ(p.ListView1()->geometry(), QRect(0, 56, 401, 353));
    EXPECT_EQ(p.Command1()->geometry(), QRect(104, 408, 177, 25));
    EXPECT_EQ(hyt::test::shownCaption(p.Command1()->text()), QStringLiteral("查询历史记录●RSS源添加查看"));

    const QTreeWidget *list = p.ListView1();
    ASSERT_EQ(list->columnCount(), 3);
    const QTreeWidgetItem *header = list->headerItem();
    EXPECT_EQ(header->text(0), QStringLiteral("最新资讯"));
    EXPECT_EQ(header->text(1), QStringLiteral("rss源"));
    EXPECT_EQ(header->text(2), QStringLiteral("链接"));
    EXPECT_EQ(list->header()->sectionSize(0), 300);
    EXPECT_EQ(list->header()->sectionSize(1), 80);
    // The link column stays in the list as data for opening a row, out of sight. The two visible
    // columns take 300 + 80 = 380 of the 401 pixels.
    EXPECT_TRUE(list->isColumnHidden(2));
}

TEST_F(LatestNewsPopupTest, TheLinkStripFromItsFactoryTakesThePlaceAtTheTop)
{
    QList<QWidget *> parents;
    QPointer<QWidget> made;
    makeLinkStrip = [&](QWidget *parent) {
        parents.append(parent);
        made = new QWidget(parent);
        new QWidget(made);   // stands for the strip's links
        return made.data();
    };
    LatestNewsPopup &p = popup();
    // The factory runs exactly once and gets the popup itself as parent.
    ASSERT_EQ(parents, QList<QWidget *>{&p});
    ASSERT_FALSE(made.isNull());
    // The factory leaves its widget unnamed, so the popup has to give it the name. Finding just
    // this one also shows that no empty strip was left beside it.
    EXPECT_EQ(p.findChildren<QWidget *>(QStringLiteral("vbgg1"), Qt::FindDirectChildrenOnly), QList<QWidget *>{made.data()});
    EXPECT_EQ(made->parentWidget(), &p);
    EXPECT_EQ(made->geometry(), QRect(12, 0, 379, 57));
}

TEST_F(LatestNewsPopupTest, ShowsTheNewItemsInStoredOrderWithTheirSources)
{
    addItem(QStringLiteral("第一条"), QStringLiteral("http://a.example/1"), QStringLiteral("甲源"));
    addItem(QStringLiteral("第二条"), QStringLiteral("http://b.example/2"), QStringLiteral("乙源"));
    addItem(QStringLiteral("第三条"), QStringLiteral("http://a.example/3"), QStringLiteral("甲源"));
    EXPECT_EQ(rows(popup()), (QStringList{QStringLiteral("第一条|甲源|http://a.example/1"),
                                          QStringLiteral("第二条|乙源|http://b.example/2"),
                                          QStringLiteral("第三条|甲源|http://a.example/3")}));
}

TEST_F(LatestNewsPopupTest, ThousandsOfNewItemsComeASliceATurnAllOfThemInOrder)
{
    // One more than two full turns, so the rows cannot all come in the first slices and the last
    // one is left over.
    const int count = 2 * ListRows::kAddedPerTurn + 1;
    for (int i = 1; i <= count; ++i)
        addItem(QStringLiteral("第%1条").arg(i), QStringLiteral("http://a.example/%1").arg(i), QStringLiteral("甲源"));
    LatestNewsPopup &p = popup();
    // No event loop has run yet, so only the part added during loading is there; the rest needs
    // the wait below.
    EXPECT_EQ(p.ListView1()->topLevelItemCount(), ListRows::kAddedAtOnce);
    ASSERT_TRUE(test::waitUntil([&] { return p.ListView1()->topLevelItemCount() == count; }));
    const QStringList shown = rows(p);
    EXPECT_EQ(shown.first(), QStringLiteral("第1条|甲源|http://a.example/1"));
    // Indexes start at 0 and titles at 1, so the row at index kAddedPerTurn carries the number
    // kAddedPerTurn + 1.
    EXPECT_EQ(shown[ListRows::kAddedPerTurn], QStringLiteral("第%1条|甲源|http://a.example/%1").arg(ListRows::kAddedPerTurn + 1));
    EXPECT_EQ(shown.last(), QStringLiteral("第%1条|甲源|http://a.example/%1").arg(count));
}

TEST_F(LatestNewsPopupTest, WithoutNewItemsTheListIsEmpty)
{
    EXPECT_TRUE(rows(popup()).isEmpty());
}

// The list is a snapshot taken at loading; a later append reaches the store but not the open
// window.
TEST_F(LatestNewsPopupTest, ItemsStoredWhileOpenDoNotShow)
{
    addItem(QStringLiteral("早"), QStringLiteral("http://a.example/1"), QStringLiteral("甲源"));
    LatestNewsPopup &p = popup();
    addItem(QStringLiteral("晚"), QStringLiteral("http://a.example/2"), QStringLiteral("甲源"));
    EXPECT_EQ(rows(p), QStringList{QStringLiteral("早|甲源|http://a.example/1")});
}

TEST_F(LatestNewsPopupTest, LoadingStopsTheCycleAndTheBlink)
{
    // Both timers run beforehand, so finding them inactive shows that loading stopped them.
    cycle.Timer1().start();
    cycle.Timer2().start();
    LatestNewsPopup &p = popup();
    EXPECT_FALSE(cycle.Timer1().isActive());
    EXPECT_FALSE(cycle.Timer2().isActive());
    // Exactly one entry: the tray is set once during loading, to 0.
    EXPECT_EQ(tray.shown, QList<int>{0});

    // Minimised it is still loaded: the cycle stays off.
    p.showMinimized();
    EXPECT_FALSE(cycle.Timer2().isActive());
}

TEST_F(LatestNewsPopupTest, ClosingResumesTheCycleAndResetsTheNewItems)
{
    enum class Way { Close, Reject, Escape };
    // All three ways share one fixture, so each round must leave the store empty and the cycle
    // stopped for the next.
    for (Way way : {Way::Close, Way::Reject, Way::Escape}) {
        SCOPED_TRACE(int(way));
        addItem(QStringLiteral("第一条"), QStringLiteral("http://a.example/1"), QStringLiteral("甲源"));
        addItem(QStringLiteral("第二条"), QStringLiteral("http://a.example/2"), QStringLiteral("甲源"));
        QPointer<LatestNewsPopup> p = &popup();
        p->show();
        // Started after loading, which would have stopped it.
        cycle.Timer1().start();   // a blink started by someone else still ends
        switch (way) {
        case Way::Close: p->close(); break;
        case Way::Reject: p->reject(); break;
        case Way::Escape: QTest::keyClick(p.data(), Qt::Key_Escape); break;
        }
        EXPECT_TRUE(cycle.Timer2().isActive());
        EXPECT_FALSE(cycle.Timer1().isActive());
        EXPECT_EQ(newItems.count(), 0);
        // An empty store still reports 1 as its upper row, so rows 0 and 1 are both checked for
        // leftover text below.
        EXPECT_EQ(newItems.upperRow(), 1);
        for (int column = 0; column < NewItems::kColumns; ++column) {
            EXPECT_TRUE(newItems.cell(column, 0).isEmpty());
            EXPECT_TRUE(newItems.cell(column, 1).isEmpty());
        }
        // Closing only schedules the deletion. The object is still there, with its list already
        // emptied.
        ASSERT_FALSE(p.isNull());
        EXPECT_EQ(p->ListView1()->topLevelItemCount(), 0);
        // No event loop runs here, so the deferred delete has to be delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(p.isNull());
        cycle.Timer2().stop();
    }
}

TEST_F(LatestNewsPopupTest, DoubleClickOpensThenMarksTheRowsLink)
{
    addItem(QStringLiteral("第一条"), QStringLiteral("http://a.example/1"), QStringLiteral("甲源"));
    // A row without a link is neither opened nor marked: after both double clicks the log holds
    // only the two calls for row 2.
    addItem(QStringLiteral("没有链接"), QString(), QStringLiteral("甲源"));
    // The quote, question mark and ampersand must reach the opener unchanged.
    addItem(QStringLiteral("第三条"), QStringLiteral("http://a.example/it's?x=1&y=2"), QStringLiteral("乙源"));
    LatestNewsPopup &p = popup();
    p.show();
    doubleClick(p, 2);
    doubleClick(p, 1);
    EXPECT_EQ(opener.calls, (QStringList{QStringLiteral("open http://a.example/it's?x=1&y=2"),
                                         QStringLiteral("mark http://a.example/it's?x=1&y=2")}));
    EXPECT_EQ(p.ListView1()->topLevelItemCount(), 3);
}

TEST_F(LatestNewsPopupTest, EnterOnTheSelectedRowOpensThenMarksItsLink)
{
    addItem(QStringLiteral("第一条"), QStringLiteral("http://a.example/1"), QStringLiteral("甲源"));
    addItem(QStringLiteral("第二条"), QStringLiteral("http://a.example/2"), QStringLiteral("乙源"));
    LatestNewsPopup &p = popup();
    p.show();
    p.ListView1()->setCurrentItem(p.ListView1()->topLevelItem(1));
    QTest::keyClick(p.ListView1(), Qt::Key_Return);
    EXPECT_EQ(opener.calls, (QStringList{QStringLiteral("open http://a.example/2"), QStringLiteral("mark http://a.example/2")}));
    // Return must end at the list: it neither closes the window nor presses Command1.
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(mainWindowShown, 0);
}

TEST_F(LatestNewsPopupTest, Command1ShowsTheMainWindowAndStaysOpen)
{
    LatestNewsPopup &p = popup();
    p.show();
    QTest::mouseClick(p.Command1(), Qt::LeftButton);
    EXPECT_EQ(mainWindowShown, 1);
    EXPECT_TRUE(p.isVisible());
    // The popup is still loaded, so showing the main window does not restart the cycle.
    EXPECT_FALSE(cycle.Timer2().isActive());
}

TEST_F(LatestNewsPopupTest, TabStartsAtTheListThenTheStripsLinksThenTheButton)
{
    QList<QWidget *> links;
    makeLinkStrip = [&](QWidget *parent) {
        auto *strip = new QWidget(parent);
        for (int i = 0; i < 3; ++i) {
            links << new QPushButton(QStringLiteral("链接%1").arg(i), strip);
            links.last()->move(i * 60, 0);
        }
        return strip;
    };
    LatestNewsPopup &p = popup();
    p.show();
    p.activateWindow();
    // Focus is reported only once the window is active, so both waits must succeed before
    // focusWidget() can be used.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_EQ(QApplication::focusWidget(), p.ListView1()) << "the window's first stop";
    QList<QWidget *> reached;
    // Notes the focus before pressing Tab, so five rounds give the five stops, beginning with the
    // list.
    for (int i = 0; i < 5; ++i) {
        reached << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(reached, (QList<QWidget *>{p.ListView1(), links[0], links[1], links[2], p.Command1()}));
}

TEST_F(LatestNewsPopupTest, AltRPressesCommand1AndTheListHasAName)
{
    LatestNewsPopup &p = popup();
    p.show();
    p.activateWindow();
    // Shortcuts work only in the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    QTest::keyClick(&p, Qt::Key_R, Qt::AltModifier);
    // The button shows itself pressed a moment, then clicks.
    EXPECT_TRUE(hyt::test::waitUntil([&] { return mainWindowShown == 1; }));
    EXPECT_EQ(hyt::test::accessibleName(p.ListView1()), QStringLiteral("最新资讯"));
}

// The corner comes from the full screen, and only space taken at the bottom moves the window up.
// With 1920x1080 and a 410x460 frame, x is 1920 - 410 = 1510 and y is 1080 - 460 = 620, or 580
// above a 40 pixel taskbar. A taskbar on another side changes nothing.
TEST_F(LatestNewsPopupTest, PlacementSitsInTheBottomRightCornerAboveABottomTaskbar)
{
    struct Case {
        const char *name;
        QRect screen;
        QRect available;
        QPoint topLeft;
    };
    const QSize frame(410, 460);
    // The last case has an origin away from zero: x is 1920 + 1280 - 410 = 2790, and y is -200 +
    // 1024 - 460 - 30 = 334.
    const Case cases[] = {
        {"bottom taskbar 40 px", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {1510, 580}},
        {"top taskbar", {0, 0, 1920, 1080}, {0, 40, 1920, 1040}, {1510, 620}},
        {"left taskbar", {0, 0, 1920, 1080}, {60, 0, 1860, 1080}, {1510, 620}},
        {"right taskbar", {0, 0, 1920, 1080}, {0, 0, 1860, 1080}, {1510, 620}},
        {"no taskbar", {0, 0, 1024, 768}, {0, 0, 1024, 768}, {614, 308}},
        {"second screen with bottom taskbar", {1920, -200, 1280, 1024}, {1920, -200, 1280, 994}, {2790, 334}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LatestNewsPopup::placeFor(c.screen, c.available, frame), c.topLeft);
    }
    // 40 pixels are 600 twips at 15 twips to the pixel.
    EXPECT_EQ(LatestNewsPopup::PopupBottomMargin({0, 0, 1920, 1080}, {0, 0, 1920, 1040}) * 15, 600);
}

TEST_F(LatestNewsPopupTest, ShownInTheCornerOfItsScreen)
{
    LatestNewsPopup &p = popup();
    p.show();
    const QScreen *screen = p.screen();
    ASSERT_NE(screen, nullptr);
    // Uses the frame, not the client area, so that title bar and borders count in the placement.
    EXPECT_EQ(p.frameGeometry().topLeft(),
              LatestNewsPopup::placeFor(screen->geometry(), screen->availableGeometry(), p.frameGeometry().size()));
}

TEST_F(LatestNewsPopupTest, LoadSkinsTheWindowAndItsButton)
{
    LatestNewsPopup &p = popup();
    p.show();
    EXPECT_TRUE(buttonsSkinned(&p));
}
