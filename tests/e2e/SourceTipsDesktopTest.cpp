#include "feeds/SourceFetchLog.h"
#include "sources/SourceFetchTips.h"
#include "sources/SourcesWindow.h"
#include "support/FakeMessageBoxes.h"
#include "support/FeedPassFixture.h"
#include "support/PrivateDesktop.h"
#include "support/QtPrinters.h"
#include "support/RssBuilder.h"
#include "support/Wait.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPaintEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace hyt::test {
namespace {

// A real pass whose fetches the sources window is told of.
class SourceTipsOnTheDesktop : public FeedPassFixture {
protected:
    void SetUp() override
    {
        FeedPassFixture::SetUp();
        cycle.setFetchLog(&log);
    }

    SourceFetchLog log;
};

// Moves the real pointer through the X server onto `local` of `widget`. Where
// the window is comes from the X server: Qt's idea of it may be off by the
// window manager's frame.
void pointAt(QWidget *widget, const QPoint &local)
{
    QWidget *window = widget->window();
    QCursor::setPos(PrivateDesktop::origin(window->winId()) + widget->mapTo(window, local));
}

// The tooltip window the pointer brought up, when the desktop shows one.
QWidget *shownToolTip()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible() && widget->windowHandle()
            && widget->windowHandle()->isExposed())
            return widget;
    }
    return nullptr;
}

// After a real pass, the user points at a dead source in the sources list and
// reads why; the program shows no message box for it.
TEST_F(SourceTipsOnTheDesktop, PointingAtADeadSourceShowsWhyItFailed)
{
    LoopbackHttpServer::Response feed;
    feed.body = rssDocumentOf(QStringLiteral("活"), 2);
    server.setResponse(QStringLiteral("/ok.xml"), feed);
    quint16 closedPort = 0;
    {
        LoopbackHttpServer closed;
        closedPort = closed.port();
    }
    const QString dead = QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(closedPort);
    const QString alive = server.url(QStringLiteral("/ok.xml"));

    db.exec(QStringLiteral("insert into rssid (bt, lj, gx) values ('死源', '%1', -1)").arg(dead));
    db.exec(QStringLiteral("insert into rssid (bt, lj, gx) values ('活源', '%1', -1)").arg(alive));
    QSignalSpy finished(&cycle, &UpdateCycle::passFinished);
    cycle.onTimer3();
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 30s));
    ASSERT_TRUE(log.last(dead).has_value());

    FakeMessageBoxes boxes;
    SourcesWindow::Services services;
    services.databasePath = db.path();
    services.reader = &reader;
    services.boxes = &boxes;
    services.fetchLog = &log;
    QPointer<SourcesWindow> window = new SourcesWindow(services);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << "icewm did not make the sources window active";

    auto *list = window->findChild<QTreeWidget *>(QStringLiteral("ListRss"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    QTreeWidgetItem *deadRow = list->topLevelItem(0);
    ASSERT_EQ(deadRow->text(1), dead);
    // Grey as the user sees it, name and address: no ink darker than the grey in the dead row's text.
    const QImage shown = list->viewport()->grab().toImage();
    const auto darkest = [&](int row, int column) {
        const QRect cell = list->visualRect(list->model()->index(row, column)).adjusted(20, 2, -2, -2);
        int least = 255;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                least = std::min(least, qGray(shown.pixel(x, y)));
        return least;
    };
    for (const int column : {0, 1}) {
        SCOPED_TRACE(column);
        EXPECT_GE(darkest(0, column), qGray(SourceFetchTips::failedColour().rgb()) - 8) << "the dead row";
        EXPECT_LT(darkest(1, column), 64) << "the working row";
    }

    const QRect name = list->visualItemRect(deadRow);
    pointAt(list->viewport(), QPoint(name.left() + 40, name.center().y()));
    const QString expected = SourceFetchTips::text(log.last(dead));
    ASSERT_TRUE(expected.endsWith(QStringLiteral("失败：无法连接"))) << expected.toStdString();
    EXPECT_TRUE(waitUntil([&] { return shownToolTip() && QToolTip::text() == expected; }, 15s))
        << "shown: " << QToolTip::text().toStdString();
    EXPECT_TRUE(boxes.informed.isEmpty());

    // The working source below it tells what it read.
    const QRect next = list->visualItemRect(list->topLevelItem(1));
    pointAt(list->viewport(), QPoint(next.left() + 40, next.center().y()));
    EXPECT_TRUE(waitUntil([&] { return shownToolTip() && QToolTip::text().endsWith(QStringLiteral("读取 2 条，新增 2 条")); },
                          15s))
        << "shown: " << QToolTip::text().toStdString();

    delete window;
}

// Counts the paints of a widget over all of it, and all its paints.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget *widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    int whole = 0;
    int any = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++any;
            // Opaque children are cut out of a region: its bounds tell a whole paint.
            if (static_cast<QPaintEvent *>(event)->region().boundingRect() == m_widget->rect())
                ++whole;
        }
        return false;
    }

private:
    QWidget *m_widget;
};

// Opening the window paints it whole once, also when it is shown from a queued
// call (as the windows shown again with their owner are); activating it, or
// another window, does not paint its list again, whose colours are the same
// either way.
TEST_F(SourceTipsOnTheDesktop, TheWindowIsPaintedOnceAndItsListNotOnActivation)
{
    for (int i = 0; i < 50; ++i)
        db.exec(QStringLiteral("insert into rssid (bt, lj, gx) values ('源%1', 'http://127.0.0.1:9/%1.xml', -1)").arg(i));
    FakeMessageBoxes boxes;
    SourcesWindow::Services services;
    services.databasePath = db.path();
    services.reader = &reader;
    services.boxes = &boxes;
    SourcesWindow window(services);
    auto *list = window.findChild<QTreeWidget *>(QStringLiteral("ListRss"));
    ASSERT_NE(list, nullptr);
    PaintCount windowPaints(&window);
    PaintCount listPaints(list->viewport());
    QTimer::singleShot(0, &window, [&] {
        window.show();
        window.activateWindow();
    });
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << "the window manager did not make the sources window active";
    QTest::qWait(300);
    EXPECT_EQ(windowPaints.whole, 1);

    QWidget other;
    other.resize(200, 100);
    other.move(window.frameGeometry().bottomRight() + QPoint(20, 20));
    const int listPaintsBefore = listPaints.any;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::qWait(300);
    EXPECT_EQ(listPaints.any, listPaintsBefore);
}

} // namespace
} // namespace hyt::test
