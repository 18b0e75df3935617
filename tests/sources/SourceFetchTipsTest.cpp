#include "sources/SourcesWindow.h"

#include "feeds/SourceFetchLog.h"
#include "sources/SourceFetchTips.h"
#include "support/FakeMessageBoxes.h"
#include "support/QtPrinters.h"
#include "support/TempDatabase.h"

#include <QSignalSpy>
#include <QTextDocument>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace hyt;
using namespace hyt::test;

namespace {

const QDateTime kWhen(QDate(2026, 12, 24), QTime(10, 4, 5));

class SourceFetchTipsTest : public ::testing::Test {
protected:
    SourceFetchTipsTest()
    {
        db.exec(QStringLiteral("delete from rssid"));
        for (const char *address : {"http://127.0.0.1:9/ok", "http://127.0.0.1:9/dead", "http://127.0.0.1:9/new"})
            db.exec(QStringLiteral("insert into rssid (bt, lj, gx) values ('源', '%1', -1)").arg(QLatin1String(address)));
    }
    ~SourceFetchTipsTest() override { delete window; }

    void open()
    {
        SourcesWindow::Services services;
        services.databasePath = db.path();
        services.boxes = &boxes;
        services.fetchLog = &log;
        window = new SourcesWindow(services);
        window->show();
    }
    QTreeWidgetItem *row(int index) const
    {
        return window->findChild<QTreeWidget *>(QStringLiteral("ListRss"))->topLevelItem(index);
    }
    static bool grey(QTreeWidgetItem *row) { return row->foreground(0).color() == SourceFetchTips::failedColour(); }

    TempDatabase db;
    FakeMessageBoxes boxes;
    SourceFetchLog log;
    SourcesWindow *window = nullptr;
};

} // namespace

TEST(SourceFetchTips, TellsWhenAndWhatOrWhyInPlainText)
{
    EXPECT_EQ(SourceFetchTips::text(std::nullopt), QStringLiteral("本次运行尚未读取"));
    EXPECT_EQ(SourceFetchTips::text(SourceFetchResult{kWhen, 20, 3, {}}),
              QStringLiteral("上次读取：2026-12-24 10:04:05\n读取 20 条，新增 3 条"));
    const QString failures[] = {QStringLiteral("无法连接"), QStringLiteral("超时(30秒)"), QStringLiteral("不是RSS/Atom文档"),
                                QStringLiteral("服务器错误 500"), QStringLiteral("文件过大")};
    for (const QString &failure : failures) {
        const QString tip = SourceFetchTips::text(SourceFetchResult{kWhen, 0, 0, failure});
        EXPECT_EQ(tip, QStringLiteral("上次读取：2026-12-24 10:04:05\n失败：") + failure);
        // A tooltip that looked like markup would be shown as rich text.
        EXPECT_FALSE(Qt::mightBeRichText(tip)) << tip.toStdString();
    }
}

TEST_F(SourceFetchTipsTest, RowsCarryTheirLastFetchAndFailedOnesAreGrey)
{
    log.record(QStringLiteral("http://127.0.0.1:9/ok"), {kWhen, 20, 3, {}});
    log.record(QStringLiteral("http://127.0.0.1:9/dead"), {kWhen, 0, 0, QStringLiteral("无法连接")});
    open();
    EXPECT_EQ(row(0)->toolTip(0), QStringLiteral("上次读取：2026-12-24 10:04:05\n读取 20 条，新增 3 条"));
    EXPECT_EQ(row(0)->toolTip(1), row(0)->toolTip(0));
    EXPECT_FALSE(grey(row(0)));
    EXPECT_EQ(row(1)->toolTip(0), QStringLiteral("上次读取：2026-12-24 10:04:05\n失败：无法连接"));
    EXPECT_TRUE(grey(row(1)));
    EXPECT_EQ(row(2)->toolTip(0), QStringLiteral("本次运行尚未读取"));
    EXPECT_FALSE(grey(row(2)));

    // A pass while the window is open: the rows follow, and nothing is written back.
    const QString before = db.joined(QStringLiteral("select lj || gx from rssid order by id"));
    log.record(QStringLiteral("http://127.0.0.1:9/dead"), {kWhen.addSecs(240), 5, 5, {}});
    log.record(QStringLiteral("http://127.0.0.1:9/new"), {kWhen.addSecs(240), 0, 0, QStringLiteral("超时(30秒)")});
    EXPECT_FALSE(grey(row(1)));
    EXPECT_EQ(row(1)->toolTip(0), QStringLiteral("上次读取：2026-12-24 10:08:05\n读取 5 条，新增 5 条"));
    EXPECT_TRUE(grey(row(2)));
    EXPECT_EQ(row(2)->toolTip(1), QStringLiteral("上次读取：2026-12-24 10:08:05\n失败：超时(30秒)"));
    EXPECT_EQ(row(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(db.joined(QStringLiteral("select lj || gx from rssid order by id")), before);

    // A rebuilt list keeps them.
    window->FillSourceList();
    EXPECT_TRUE(grey(row(2)));
    EXPECT_EQ(row(0)->toolTip(0), QStringLiteral("上次读取：2026-12-24 10:04:05\n读取 20 条，新增 3 条"));
}
