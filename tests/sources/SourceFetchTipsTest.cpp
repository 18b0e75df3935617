/*
 * Tests what the rows of the sources window tell about each source's last fetch: a tooltip with
 * the time and the outcome, and grey text after a failure. The wording is first checked on
 * hand-made results passed straight to SourceFetchTips::text. The other tests open a real window
 * over a temporary database and feed the SourceFetchLog it shows, either by hand or through a full
 * pass of the update cycle. Log entries and rows meet by address, so a result must be recorded
 * under exactly the address stored in the database.
 */
#include "sources/SourcesWindow.h"

#include "feeds/SourceFetchLog.h"
#include "sources/SourceFetchTips.h"
#include "support/FakeMessageBoxes.h"
#include "support/FeedPassFixture.h"
#include "support/FetchFailurePrinter.h"
#include "support/QtPrinters.h"
#include "support/RssBuilder.h"
#include "support/TempDatabase.h"
#include "support/Wait.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace hyt;
using namespace hyt::test;

namespace {

using K = FetchFailure::Kind;
using B = FetchFailure::Bound;

// A fixed time lets tooltips be compared word for word; 240 seconds later reads 10:08:05.
const QDateTime kWhen(QDate(2026, 12, 24), QTime(10, 4, 5));

// The sources window over a database, its rows showing a log.
struct ShownSources {
    // Runs before the members are destroyed, so the window goes while the boxes and the log it was
    // given still exist. If open() was never called, the pointer is null and the delete does
    // nothing.
    ~ShownSources() { delete window; }

    void open(const QString &databasePath)
    {
        SourcesWindow::Services services;
        services.databasePath = databasePath;
        services.boxes = &boxes;
        services.fetchLog = &log;
        window = new SourcesWindow(services);
        window->show();
    }
    QTreeWidget *list() const { return window->findChild<QTreeWidget *>(QStringLiteral("ListRss")); }
    QTreeWidgetItem *row(int index) const { return list()->topLevelItem(index); }
    // Looks in column 1, which holds the address, and gives null when no row has it, so callers
    // check before use.
    QTreeWidgetItem *rowOf(const QString &address) const
    {
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            if (row(i)->text(1) == address)
                return row(i);
        return nullptr;
    }

    FakeMessageBoxes boxes;
    SourceFetchLog log;
    // Null until open(), which must come before list(), row() or rowOf().
    SourcesWindow *window = nullptr;
};

// Every column that shows text: a nameless source shows only its address.
bool grey(QTreeWidgetItem *row)
{
    for (const int column : {0, 1}) {
        if (row->foreground(column).color() != SourceFetchTips::failedColour())
            return false;
    }
    return true;
}

// Not the opposite of grey(): a row with just one grey column fails both, so a half-coloured row
// cannot pass as either state.
bool greyNowhere(QTreeWidgetItem *row)
{
    for (const int column : {0, 1}) {
        if (row->foreground(column).color() == SourceFetchTips::failedColour())
            return false;
    }
    return true;
}

class SourceFetchTipsTest : public ::testing::Test {
protected:
    SourceFetchTipsTest()
    {
        // Clears whatever sources the new database already has, so that the row numbers used in
        // the tests are those of the inserts below.
        db.exec(QStringLiteral("delete from rssid"));
        // The order fixes the rows: 0 is ok, 1 is dead, 2 is new, and the nameless source added
        // afterwards is 3.
        for (const char *address : {"http://127.0.0.1:9/ok", "http://127.0.0.1:9/dead", "http://127.0.0.1:9/new"})
            db.exec(QStringLiteral("insert into rssid (bt, lj, gx) values ('源', '%1', -1)").arg(QLatin1String(address)));
        db.exec(QStringLiteral("insert into rssid (bt, lj, gx) values ('', 'http://127.0.0.1:9/nameless', -1)"));
    }

    void open() { shown.open(db.path()); }
    QTreeWidgetItem *row(int index) const { return shown.row(index); }

    TempDatabase db;
    // Declared after db, so the window is deleted before the database it was opened on.
    ShownSources shown;
    // Refers to the log inside shown, so it must be declared after it; what a test records here is
    // what the window shows.
    SourceFetchLog &log = shown.log;
};

} // namespace

TEST(SourceFetchTips, TellsWhenAndWhatOrWhyInPlainText)
{
    // No result at all, as for a source not fetched since the program started, has its own words,
    // without a time.
    EXPECT_EQ(SourceFetchTips::text(std::nullopt), QStringLiteral("本次运行尚未读取"));
    // An empty failure means success, and only then are the two counts told: 20 read, 3 of them
    // new.
    EXPECT_EQ(SourceFetchTips::text(SourceFetchResult{kWhen, 20, 3, {}}),
              QStringLiteral("上次读取：2026-12-24 10:04:05\n读取 20 条，新增 3 条"));
    // Every kind, and the details that do or do not change the words.
    const std::pair<FetchFailure, QString> failures[] = {
        {{K::Unreachable, 0, QNetworkReply::ConnectionRefusedError}, QStringLiteral("无法连接")},
        {{K::Unreachable, 302, QNetworkReply::TooManyRedirectsError}, QStringLiteral("无法连接")},
        {{K::HeldBack}, QStringLiteral("无法连接")},
        {{.kind = K::TimedOut, .bound = B::Time}, QStringLiteral("超时(30秒)")},
        {{K::NotAFeed}, QStringLiteral("不是RSS/Atom/JSON Feed文档")},
        {{.kind = K::NotAFeed, .wellFormed = true}, QStringLiteral("不是RSS/Atom/JSON Feed文档")},
        {{K::HttpStatus, 500, QNetworkReply::InternalServerError}, QStringLiteral("服务器错误 500")},
        {{K::HttpStatus, 404, QNetworkReply::ContentNotFoundError}, QStringLiteral("服务器错误 404")},
        {{.kind = K::TooLarge, .bound = B::AnnouncedLength}, QStringLiteral("文件过大")},
        {{.kind = K::TooLarge, .bound = B::Body}, QStringLiteral("文件过大")},
        {{.kind = K::TooLarge, .bound = B::FileLength}, QStringLiteral("文件过大")},
        {{K::BadAddress}, QStringLiteral("地址无效")},
        {{K::NoFile}, QStringLiteral("文件不存在")},
        {{K::Unreadable}, QStringLiteral("无法读取文件")},
        {{.kind = K::Unreadable, .fileError = QFileDevice::OpenError}, QStringLiteral("无法读取文件")},
        {{.kind = K::BadCertificate, .certificateError = QSslError::SelfSignedCertificate}, QStringLiteral("证书无效：自签名证书")},
        {{.kind = K::BadCertificate, .certificateError = QSslError::CertificateExpired}, QStringLiteral("证书无效：证书已过期")},
        {{.kind = K::BadCertificate, .certificateError = QSslError::HostNameMismatch},
         QStringLiteral("证书无效：证书与网站地址不符")},
        {{.kind = K::BadCertificate, .certificateError = QSslError::UnableToGetLocalIssuerCertificate},
         QStringLiteral("证书无效：找不到签发者证书")},
        // A reason without words of its own still says what failed.
        {{.kind = K::BadCertificate, .certificateError = QSslError::UnspecifiedError}, QStringLiteral("证书无效")},
    };
    // Only the failure varies. A status is worded for HttpStatus alone: 500 gives 服务器错误 500, while
    // an Unreachable that carries 302 still reads 无法连接.
    for (const auto &[failure, words] : failures) {
        const QString tip = SourceFetchTips::text(SourceFetchResult{kWhen, 0, 0, failure});
        EXPECT_EQ(tip, QStringLiteral("上次读取：2026-12-24 10:04:05\n失败：") + words) << ::testing::PrintToString(failure);
        // A tooltip that looked like markup would be shown as rich text.
        EXPECT_FALSE(Qt::mightBeRichText(tip)) << tip.toStdString();
    }
}

TEST_F(SourceFetchTipsTest, RowsCarryTheirLastFetchAndFailedOnesAreGrey)
{
    // Recorded before the window opens, so the rows must pick up results that are already in the
    // log. The third source gets none and must say so without turning grey.
    log.record(QStringLiteral("http://127.0.0.1:9/ok"), {kWhen, 20, 3, {}});
    log.record(QStringLiteral("http://127.0.0.1:9/dead"), {kWhen, 0, 0, {K::Unreachable}});
    open();
    EXPECT_EQ(row(0)->toolTip(0), QStringLiteral("上次读取：2026-12-24 10:04:05\n读取 20 条，新增 3 条"));
    // Both columns carry the tooltip, so it appears wherever the mouse rests on the row's text.
    EXPECT_EQ(row(0)->toolTip(1), row(0)->toolTip(0));
    EXPECT_TRUE(greyNowhere(row(0)));
    EXPECT_EQ(row(1)->toolTip(0), QStringLiteral("上次读取：2026-12-24 10:04:05\n失败：无法连接"));
    EXPECT_TRUE(grey(row(1)));
    EXPECT_EQ(row(2)->toolTip(0), QStringLiteral("本次运行尚未读取"));
    EXPECT_TRUE(greyNowhere(row(2)));

    // A pass while the window is open: the rows follow, and nothing is written back.
    const QString before = db.joined(QStringLiteral("select lj || gx from rssid order by id"));
    // A second result for the same address replaces the first: row 1 loses its grey and tells the
    // newer time and counts.
    log.record(QStringLiteral("http://127.0.0.1:9/dead"), {kWhen.addSecs(240), 5, 5, {}});
    log.record(QStringLiteral("http://127.0.0.1:9/new"), {kWhen.addSecs(240), 0, 0, {.kind = K::TimedOut}});
    // Nothing runs between record() and these checks, so the rows have to be updated within the
    // call itself.
    EXPECT_TRUE(greyNowhere(row(1)));
    EXPECT_EQ(row(1)->toolTip(0), QStringLiteral("上次读取：2026-12-24 10:08:05\n读取 5 条，新增 5 条"));
    // A source without a name fails in grey as well: its address is all its row shows.
    log.record(QStringLiteral("http://127.0.0.1:9/nameless"), {kWhen.addSecs(240), 0, 0, {K::NotAFeed}});
    EXPECT_TRUE(grey(row(3)));
    EXPECT_TRUE(grey(row(2)));
    EXPECT_EQ(row(2)->toolTip(1), QStringLiteral("上次读取：2026-12-24 10:08:05\n失败：超时(30秒)"));
    // Colours and tooltips are item data too, and QTreeWidget reports a change to them through the
    // same itemChanged signal as a change of the check mark. The mark must survive the update.
    EXPECT_EQ(row(1)->checkState(0), Qt::Checked);
    // Joins address and gx of every source, so a write to either column caused by the repainting
    // of rows would show as a difference.
    EXPECT_EQ(db.joined(QStringLiteral("select lj || gx from rssid order by id")), before);

    // A rebuilt list keeps them.
    shown.window->FillSourceList();
    // row() looks the item up again on each call, which matters here because the rows were just
    // rebuilt.
    EXPECT_TRUE(grey(row(2)));
    EXPECT_EQ(row(0)->toolTip(0), QStringLiteral("上次读取：2026-12-24 10:04:05\n读取 20 条，新增 3 条"));
}

namespace {

// A real pass over sources that each fail their own way, then the sources window.
class FailedPassTipsTest : public FeedPassFixture {
protected:
    // With the small limits a body of 10000 bytes is already too large and an answer held back for
    // 3 seconds already a timeout, so both failures can be produced quickly.
    FailedPassTipsTest() : FeedPassFixture(smallLimits()) {}

    ShownSources shown;
};

} // namespace

TEST_F(FailedPassTipsTest, EachKindOfFailureReachesItsRowsTooltipUnchanged)
{
    // Serves two cases: a file missing from it, and the directory itself, which exists but cannot
    // be read as a file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tls = QStringLiteral(HYT_FIXTURES_DIR "/tls/");
    // A second server, since the certificate belongs to the whole server. No document is set on
    // it: the connection is to fail on the certificate before a path matters. It has to live until
    // the pass is over.
    LoopbackHttpServer selfSigned(LoopbackHttpServer::Tls{tls + QStringLiteral("selfsigned.pem"), tls + QStringLiteral("selfsigned.key")});
    // The failures are brought about for real, and each row names the kind expected in the log and
    // the words expected in the tooltip.
    const struct {
        QString address;
        K kind;
        QString words;
    } cases[] = {
        {serve(QStringLiteral("/error"), "oops", 500), K::HttpStatus, QStringLiteral("服务器错误 500")},
        {server.url(QStringLiteral("/nothing")), K::HttpStatus, QStringLiteral("服务器错误 404")},
        {serve(QStringLiteral("/page"), "<html><body>not a feed"), K::NotAFeed, QStringLiteral("不是RSS/Atom/JSON Feed文档")},
        {serve(QStringLiteral("/xhtml"), "<html xmlns='http://www.w3.org/1999/xhtml'><p>页</p></html>"), K::NotAFeed,
         QStringLiteral("不是RSS/Atom/JSON Feed文档")},
        {serve(QStringLiteral("/huge"), QByteArray(10000, 'x')), K::TooLarge, QStringLiteral("文件过大")},
        {serve(QStringLiteral("/slow"), rssDocumentOf(QStringLiteral("慢"), 1), 200, 3000), K::TimedOut,
         QStringLiteral("超时(30秒)")},
        {closedAddress(), K::Unreachable, QStringLiteral("无法连接")},
        {QStringLiteral("ftp://127.0.0.1/feed.xml"), K::BadAddress, QStringLiteral("地址无效")},
        {dir.filePath(QStringLiteral("missing.xml")), K::NoFile, QStringLiteral("文件不存在")},
        {dir.path(), K::Unreadable, QStringLiteral("无法读取文件")},
        {selfSigned.url(QStringLiteral("/feed.xml")), K::BadCertificate, QStringLiteral("证书无效：自签名证书")},
    };
    for (const auto &c : cases)
        db.exec(QStringLiteral("insert into rssid (bt, lj, gx) values ('源', '%1', -1)").arg(c.address));
    // Set before the pass starts, so that its results land in the log the window will show.
    cycle.setFetchLog(&shown.log);
    // Made before the pass is started, so the signal cannot be missed however early it comes.
    QSignalSpy finished(&cycle, &UpdateCycle::passFinished);
    cycle.onTimer3();
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));

    // Opened only after the pass, so the rows are built from a complete log; following results
    // live is covered by the test above.
    shown.open(db.path());
    for (const auto &c : cases) {
        const auto last = shown.log.last(c.address);
        ASSERT_TRUE(last.has_value()) << c.address.toStdString();
        // Checked apart from the words, because kinds can share them: Unreachable and HeldBack
        // both read 无法连接.
        EXPECT_EQ(last->failure.kind, c.kind) << c.address.toStdString();
        QTreeWidgetItem *row = shown.rowOf(c.address);
        ASSERT_NE(row, nullptr) << c.address.toStdString();
        // Only the ending is compared, since the tooltip begins with the time of the real fetch.
        // The line break and 失败： are included, so the words must be the whole reason and not just
        // its tail.
        EXPECT_TRUE(row->toolTip(0).endsWith(QStringLiteral("\n失败：") + c.words)) << row->toolTip(0).toStdString();
        EXPECT_TRUE(grey(row)) << c.address.toStdString();
    }
}
