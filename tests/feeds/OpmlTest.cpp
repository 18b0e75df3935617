/*
 * Covers subscription lists in OPML from parsing to database: OpmlReader turns bytes into sources
 * or refuses them, OpmlWriter turns sources into bytes, and OpmlTransfer moves them between files
 * and the rssid table. Reader and writer are tested on bytes in memory, the transfer on temporary
 * databases whose rows are compared as one text through kSources. Round trips feed the output of
 * one side to the other. The tests of a locked database take the lock from a second thread, and
 * have to wait for it before importing and join the thread afterwards.
 */
#include "feeds/OpmlReader.h"
#include "feeds/OpmlTransfer.h"
#include "feeds/OpmlWriter.h"

#include "store/DatabaseView.h"
#include "support/QtPrinters.h"
#include "support/TempDatabase.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace hyt;
using namespace hyt::test;

namespace {

QString fixturePath(const char *name)
{
    // HYT_FIXTURES_DIR has to be a string literal set by the build, since it is joined to "/opml/"
    // at compile time.
    return QStringLiteral(HYT_FIXTURES_DIR "/opml/") + QLatin1String(name);
}

QByteArray fixture(const char *name)
{
    QFile file(fixturePath(name));
    // A fixture that can't be opened gives no bytes, which OpmlReader refuses, so the test fails
    // at its has_value check.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // WriteOnly empties an existing file first. The bytes are flushed when the QFile goes out of
    // scope, so the file is complete once this returns.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One feed inside `depth` folders.
QByteArray inFolders(int depth)
{
    // The folders are outlines without xmlUrl, so a reader has to go through all of them to reach
    // the single feed.
    QByteArray bytes = "<opml version=\"2.0\"><body>";
    for (int i = 0; i < depth; ++i)
        bytes += "<outline text=\"f\">";
    bytes += "<outline text=\"x\" xmlUrl=\"http://x/\"/>";
    for (int i = 0; i < depth; ++i)
        bytes += "</outline>";
    return bytes + "</body></opml>";
}

// One line per row, as name|address|flag. The order by id makes the expected texts check the order
// of insertion too. In SQL a NULL in any of the three columns makes the whole line NULL.
const QString kSources = QStringLiteral("select bt || '|' || lj || '|' || gx from rssid order by id");

// Another program writing the file: holds its write lock for `hold` on a
// thread of its own; the future is ready once the lock is taken.
std::future<void> holdWriteLock(const QString &path, std::chrono::milliseconds hold, std::thread &holder)
{
    // Shared with the thread, because this function returns while the thread may still have to
    // fulfil the promise.
    auto taken = std::make_shared<std::promise<void>>();
    std::future<void> ready = taken->get_future();
    holder = std::thread([path, hold, taken] {
        {
            // Qt allows a connection to be used only in the thread that created it, so it is
            // added, used and removed inside this one.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other program"));
            other.setDatabaseName(path);
            if (other.open())
                QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE"));
            // Set after BEGIN EXCLUSIVE, so the lock is taken before the caller goes on. It is
            // also reached when open fails, so that the caller never waits forever.
            taken->set_value();
            std::this_thread::sleep_for(hold);
            other.rollback();
            other.close();
        }
        // Outside the inner block, since Qt wants no QSqlDatabase handle left when a connection is
        // removed.
        QSqlDatabase::removeDatabase(QStringLiteral("other program"));
    });
    // The caller must join holder before it goes out of scope: destroying a joinable std::thread
    // ends the program.
    return ready;
}

} // namespace

TEST(OpmlReader, ReadsListsAsOtherReadersWriteThem)
{
    struct Case {
        const char *fixture;
        QList<OpmlSource> expected;
    };
    // Folders are flattened and the feeds keep the file's order. A feed without any title is kept
    // with an empty name rather than dropped.
    const Case cases[] = {
        {"nested-folders.opml",
         {
             {QStringLiteral("少数派"), QStringLiteral("https://sspai.example/feed")},
             {QStringLiteral("只有标题"), QStringLiteral("https://blog.example/atom.xml")},
             {QString(), QStringLiteral("https://untitled.example/rss")},
             {QStringLiteral("Tom & Jerry 中文 <b>"), QStringLiteral("https://tj.example/rss?x=1&y=2")},
             {QStringLiteral("Old Reader"), QStringLiteral("https://old.example/feed.xml")},
         }},
        {"gbk-declared.opml",
         {
             {QStringLiteral("国内新闻"), QStringLiteral("http://news.example/china.xml")},
             {QStringLiteral("财经频道"), QStringLiteral("http://news.example/money.xml?a=1&b=2")},
         }},
    };
    for (const Case &c : cases) {
        const auto sources = OpmlReader::read(fixture(c.fixture));
        ASSERT_TRUE(sources.has_value()) << c.fixture;
        EXPECT_EQ(sources->size(), c.expected.size()) << c.fixture;
        // Runs to the shorter length, so that a wrong count is reported above without reading past
        // the end of either list.
        for (qsizetype i = 0; i < std::min(sources->size(), c.expected.size()); ++i) {
            EXPECT_EQ(sources->at(i).name, c.expected.at(i).name) << c.fixture << " #" << i;
            EXPECT_EQ(sources->at(i).address, c.expected.at(i).address) << c.fixture << " #" << i;
        }
    }
}

TEST(OpmlReader, RefusesWhatIsNoSubscriptionList)
{
    // In turn: another root element, an outline that is never closed, an entity XML doesn't know
    // without a declaration (&nbsp; is HTML's), and no bytes at all.
    const QByteArray notLists[] = {
        QByteArrayLiteral("<rss version=\"2.0\"><channel><title>x</title></channel></rss>"),
        QByteArrayLiteral("<opml version=\"2.0\"><body><outline text=\"a\" xmlUrl=\"http://a/\"></body></opml>"),
        QByteArrayLiteral("<opml><body><outline text=\"&nbsp;\" xmlUrl=\"http://a/\"/></body></opml>"),
        QByteArray(),
    };
    for (const QByteArray &bytes : notLists)
        EXPECT_FALSE(OpmlReader::read(bytes).has_value()) << bytes.toStdString();
    // A list with no feeds is still a list: the result has a value, and it is empty. Callers can
    // tell it from a refusal.
    const auto empty = OpmlReader::read("<opml version=\"2.0\"><head/><body/></opml>");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

TEST(OpmlWriter, WritesUtf8Opml2ThatReadsBack)
{
    // Characters that need escaping in attributes, a control character XML can't hold, and a
    // source without a name.
    const QList<OpmlSource> sources{
        {QStringLiteral("关键词 \"引号\" & <尖括号>"), QStringLiteral("https://news.example/ns?word=title中国&tn=newsrss&sr=0")},
        {QStringLiteral("控制\x01字符"), QStringLiteral("http://a.example/rss")},
        {QString(), QStringLiteral("http://b.example/rss")},
    };
    // The date is passed in, so that the text of dateCreated can be compared exactly.
    const QByteArray bytes = OpmlWriter::write(sources, QDateTime(QDate(2026, 12, 24), QTime(10, 0), QTimeZone::utc()));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << bytes.left(60).toStdString();
    EXPECT_TRUE(bytes.contains("<opml xmlns:hyt=\"urn:hongyuetai:opml\" version=\"2.0\">")) << bytes.left(120).toStdString();
    EXPECT_TRUE(bytes.contains("<dateCreated>Thu, 24 Dec 2026 10:00:00 GMT</dateCreated>"));
    EXPECT_EQ(bytes.count("type=\"rss\""), 3);
    // XML 1.0 has no place for control characters, raw or as references:
    // another reader would refuse the whole file.
    for (const char byte : bytes)
        EXPECT_FALSE(uchar(byte) < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') << int(byte);
    EXPECT_FALSE(bytes.contains("&#1;") || bytes.contains("&#x1;"));

    const auto back = OpmlReader::read(bytes);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->size(), 3);
    EXPECT_EQ(back->at(0), sources.at(0));
    // The control character is dropped and the text on both sides of it joined, so this name is
    // the one value that doesn't come back as it went in.
    EXPECT_EQ(back->at(1).name, QStringLiteral("控制字符"));
    EXPECT_EQ(back->at(2), sources.at(2));
}

TEST(OpmlWriter, MarksTheUpdateFlagAndLeavesOutSourcesWithoutAddress)
{
    // The last three have no address left once blanks and control characters are taken away; only
    // two outlines may be written, whatever the flag of the others says.
    const QList<OpmlSource> sources{
        {QStringLiteral("开"), QStringLiteral("http://on.example/rss"), true},
        {QStringLiteral("关"), QStringLiteral("http://off.example/rss"), false},
        {QStringLiteral("空"), QString(), true},
        {QStringLiteral("空白"), QStringLiteral(" \t "), false},
        {QStringLiteral("控制"), QStringLiteral("\x01\x02"), true},
    };
    const QByteArray bytes = OpmlWriter::write(sources);
    EXPECT_EQ(bytes.count("<outline "), 2);
    EXPECT_FALSE(bytes.contains("xmlUrl=\"\"")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("xmlUrl=\"http://on.example/rss\" hyt:update=\"1\"")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("xmlUrl=\"http://off.example/rss\" hyt:update=\"0\"")) << bytes.toStdString();
    const auto back = OpmlReader::read(bytes);
    ASSERT_TRUE(back.has_value());
    // Comparing whole sources covers the flag as well: "on" and "off" both survive the trip.
    EXPECT_EQ(*back, sources.first(2));
}

TEST(OpmlReader, ReadsTheUpdateFlagOnlyInItsOwnNamespace)
{
    // Only a and b are switched off, by "0" and by "false" with blanks around it. The flags of d
    // and e are in a foreign namespace and in none, so they are ignored, and a source without a
    // flag counts as updating.
    const auto sources = OpmlReader::read(
        "<opml version=\"2.0\" xmlns:hyt=\"urn:hongyuetai:opml\" xmlns:other=\"https://other.example/\"><body>"
        "<outline text=\"a\" xmlUrl=\"http://a/\" hyt:update=\"0\"/>"
        "<outline text=\"b\" xmlUrl=\"http://b/\" hyt:update=\" false \"/>"
        "<outline text=\"c\" xmlUrl=\"http://c/\" hyt:update=\"1\"/>"
        "<outline text=\"d\" xmlUrl=\"http://d/\" other:update=\"0\"/>"
        "<outline text=\"e\" xmlUrl=\"http://e/\" update=\"0\"/>"
        "<outline text=\"f\" xmlUrl=\"http://f/\"/></body></opml>");
    ASSERT_TRUE(sources.has_value());
    QString flags;
    // Each source adds its name and a sign, so one string shows the order and all six flags.
    for (const OpmlSource &source : *sources)
        flags += source.name + (source.updating ? u'+' : u'-');
    EXPECT_EQ(flags, QStringLiteral("a-b-c+d+e+f+"));
}

TEST(OpmlReader, KeepsTheFeedsBounds)
{
    QByteArray crowded = "<opml version=\"2.0\"><body><outline text=\"x\" xmlUrl=\"http://x/\"";
    for (int i = 0; i < 100000; ++i)
        crowded += " a" + QByteArray::number(i) + "=\"\"";
    crowded += "/></body></opml>";
    const QByteArray deep = inFolders(2000);
    QByteArray laughs = "<!DOCTYPE opml [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    // Nine levels, b to j, each naming the level before it ten times: the 64 letters of a grow to
    // 64 * 10^9 bytes, while the file itself stays tiny. A limit on the file's size alone would
    // let it through.
    for (char e = 'b'; e <= 'j'; ++e) {
        laughs += QByteArray("<!ENTITY ") + e + " \"";
        for (int i = 0; i < 10; ++i)
            laughs += QByteArray("&") + char(e - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><opml version=\"2.0\"><body><outline text=\"&j;\" xmlUrl=\"http://x/\"/></body></opml>";
    QByteArray big = "<opml version=\"2.0\"><body><outline text=\"x\" xmlUrl=\"http://x/\"/><!--";
    // The comment alone has kMaxBytes bytes, so the markup around it takes the file over the
    // limit. The feed comes before it and is well formed, so size is the only reason to refuse.
    big += QByteArray(OpmlReader::kMaxBytes, 'x') + "--></body></opml>";
    const struct {
        const char *what;
        // A reference, so the large arrays aren't copied; they live in the test body, longer than
        // the table.
        const QByteArray &bytes;
    } cases[] = {{"100,000 attributes on one outline", crowded},
                 {"folders 2,000 deep", deep},
                 {"entities expanding to 64 GB", laughs},
                 {"over the size limit", big}};
    for (const auto &c : cases) {
        // Starts as the other reason, so the check below passes only if read() sets it.
        OpmlReader::Refusal why = OpmlReader::Refusal::NotOpml;
        EXPECT_FALSE(OpmlReader::read(c.bytes, &why).has_value()) << c.what;
        EXPECT_EQ(why, OpmlReader::Refusal::OverBounds) << c.what;
    }

    // The same file within the bounds reads.
    const auto read = OpmlReader::read(inFolders(100));
    // Same builder, fewer folders: this shows that the 2,000 folders are refused for their depth
    // and not for their form.
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), 1);
}

TEST(OpmlTransfer, ImportsTheFilesOfOtherReaders)
{
    const struct {
        const char *fixture;
        int skipped;
        QString stored;
    } cases[] = {
        {"quiterss.opml", 0,
         QStringLiteral("要闻|http://news.example/yaowen.xml|-1\nTech & Web|https://tech.example/feed?lang=zh&n=20|-1\n"
                        "Atom 博客|https://blog.example/atom.xml|-1")},
        {"rssguard.opml", 0,
         QStringLiteral("少数派|https://sspai.example/feed|-1\nRDF 频道|http://rdf.example/index.rdf|-1")},
        {"liferea.opml", 0,
         QStringLiteral("Planet 中文|http://planet.example/rss20.xml|-1\nRelease notes|https://releases.example/feed.atom|-1")},
        {"akregator.opml", 0,
         QStringLiteral("KDE 新闻|https://kde.example/index.rss|-1\nDebian|https://debian.example/News/news|-1")},
        {"newsboat.opml", 2, QStringLiteral("LWN|https://lwn.example/headlines/rss|-1\n中文站|https://cn.example/rss.xml|-1")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        // A new database for each file, so that no feed counts as existing because of the file
        // before.
        TempDatabase db;
        db.exec(QStringLiteral("delete from rssid"));
        const OpmlTransfer::Outcome outcome = OpmlTransfer::importFile(db.path(), fixturePath(c.fixture));
        ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
        // The rows are separated by newlines, so their number is one more: three feeds have two
        // newlines.
        EXPECT_EQ(outcome.added, int(c.stored.count(u'\n')) + 1);
        EXPECT_EQ(outcome.existing, 0);
        EXPECT_EQ(outcome.skipped, c.skipped);
        EXPECT_EQ(db.joined(kSources), c.stored);
    }
}

TEST(OpmlTransfer, ImportTakesOnlyWebAddressesAndSaysHowManyItSkipped)
{
    TempDatabase db;
    db.exec(QStringLiteral("delete from rssid"));
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("stranger.opml"));
    writeFile(list, "<opml version=\"2.0\"><body>"
                    "<outline text=\"js\" xmlUrl=\"javascript:alert(1)\"/>"
                    "<outline text=\"passwd\" xmlUrl=\"file:///etc/passwd\"/>"
                    "<outline text=\"path\" xmlUrl=\"/etc/passwd\"/>"
                    "<outline text=\"drive\" xmlUrl=\"C:\\Windows\\win.ini\"/>"
                    "<outline text=\"data\" xmlUrl=\"data:text/xml,&lt;rss/&gt;\"/>"
                    "<outline text=\"smb\" xmlUrl=\"smb://server/share/feed.xml\"/>"
                    "<outline text=\"ftp\" xmlUrl=\"ftp://ftp.example/feed.xml\"/>"
                    "<outline text=\"feed-js\" xmlUrl=\"feed:javascript:alert(1)\"/>"
                    "<outline text=\"no host\" xmlUrl=\"http:///etc/passwd\"/>"
                    "<outline text=\"feed\" xmlUrl=\" feed://news.example/rss \"/>"
                    "<outline text=\"feed https\" xmlUrl=\"feed:https://secure.example/rss\"/>"
                    "<outline text=\"bare\" xmlUrl=\"bare.example/rss\"/>"
                    "<outline text=\"caps\" xmlUrl=\"HTTPS://Caps.Example/Rss\"/>"
                    "</body></opml>");
    const OpmlTransfer::Outcome outcome = OpmlTransfer::importFile(db.path(), list);
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(outcome.added, 4);
    EXPECT_EQ(outcome.skipped, 9);
    EXPECT_EQ(db.joined(kSources), QStringLiteral("feed|http://news.example/rss|-1\nfeed https|https://secure.example/rss|-1\n"
                                                  "bare|http://bare.example/rss|-1\ncaps|HTTPS://Caps.Example/Rss|-1"));
    EXPECT_EQ(OpmlTransfer::importReport(outcome), QStringLiteral("已导入 4 个RSS源，0 个已存在，9 个不是http或https地址，已跳过。"));
}

TEST(OpmlTransfer, ReportsSayWhatHappened)
{
    OpmlTransfer::Outcome outcome;
    outcome.ok = true;
    outcome.added = 4;
    outcome.existing = 1;
    // The part about skipped sources appears only when there are some, as the same outcome with
    // skipped = 2 shows further down. An export never mentions existing ones.
    EXPECT_EQ(OpmlTransfer::importReport(outcome), QStringLiteral("已导入 4 个RSS源，1 个已存在。"));
    EXPECT_EQ(OpmlTransfer::exportReport(outcome), QStringLiteral("已导出 4 个RSS源。"));
    outcome.skipped = 2;
    EXPECT_EQ(OpmlTransfer::importReport(outcome), QStringLiteral("已导入 4 个RSS源，1 个已存在，2 个不是http或https地址，已跳过。"));
    EXPECT_EQ(OpmlTransfer::exportReport(outcome), QStringLiteral("已导出 4 个RSS源，2 个没有地址，未导出。"));
    // A fresh outcome isn't ok, so both reports turn to the error and leave the counts out.
    outcome = OpmlTransfer::Outcome();
    outcome.error = QStringLiteral("文件过大");
    EXPECT_EQ(OpmlTransfer::importReport(outcome), QStringLiteral("导入OPML失败：文件过大"));
    EXPECT_EQ(OpmlTransfer::exportReport(outcome), QStringLiteral("导出OPML失败：文件过大"));
}

TEST(OpmlTransfer, ImportAddsNewFeedsOnceAndCountsTheRest)
{
    TempDatabase db;
    db.exec(QStringLiteral("delete from rssid"));
    // Stored already, scheme and host in another letter case: the add row would call it a duplicate too.
    db.exec(QStringLiteral("insert into rssid (bt, lj, gx) values ('已有', 'HTTPS://SSPAI.EXAMPLE/feed', 0)"));

    const OpmlTransfer::Outcome first = OpmlTransfer::importFile(db.path(), fixturePath("nested-folders.opml"));
    EXPECT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_EQ(first.added, 4);
    // The file names this feed differently, but the stored row keeps its own name, address and
    // flag 0: an import adds rows and doesn't update them.
    EXPECT_EQ(first.existing, 1);
    EXPECT_EQ(db.joined(kSources), QStringLiteral("已有|HTTPS://SSPAI.EXAMPLE/feed|0\n"
                                                  "只有标题|https://blog.example/atom.xml|-1\n"
                                                  "|https://untitled.example/rss|-1\n"
                                                  "Tom & Jerry 中文 <b>|https://tj.example/rss?x=1&y=2|-1\n"
                                                  "Old Reader|https://old.example/feed.xml|-1"));

    // Importing the same file again finds the four just added and the one stored before, 4 + 1 =
    // 5, and adds nothing.
    const OpmlTransfer::Outcome again = OpmlTransfer::importFile(db.path(), fixturePath("nested-folders.opml"));
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.existing, 5);

    // A feed listed twice in one file is added once.
    QTemporaryDir dir;
    const QString twice = dir.filePath(QStringLiteral("twice.opml"));
    writeFile(twice, "<opml version=\"2.0\"><body><outline text=\"a\" xmlUrl=\"http://twice.example/\"/>"
                     "<outline text=\"b\" xmlUrl=\"HTTP://TWICE.EXAMPLE/\"/></body></opml>");
    const OpmlTransfer::Outcome inFile = OpmlTransfer::importFile(db.path(), twice);
    // The second address differs only in the case of scheme and host, so it is matched against the
    // feed added moments before from the same file.
    EXPECT_EQ(inFile.added, 1);
    EXPECT_EQ(inFile.existing, 1);
}

TEST(OpmlTransfer, FailedImportChangesNothing)
{
    TempDatabase db;
    const QString before = db.joined(kSources);
    QTemporaryDir dir;
    const QString rss = dir.filePath(QStringLiteral("feed.xml"));
    writeFile(rss, "<rss version=\"2.0\"><channel><title>x</title></channel></rss>");
    // A well-formed file that is no OPML, a path with nothing there, and a directory, which can't
    // be read as a file.
    const QString cases[] = {rss, dir.filePath(QStringLiteral("missing.opml")), dir.path()};
    for (const QString &path : cases) {
        const OpmlTransfer::Outcome outcome = OpmlTransfer::importFile(db.path(), path);
        EXPECT_FALSE(outcome.ok) << path.toStdString();
        EXPECT_FALSE(outcome.error.isEmpty());
    }
    // Here the list is good and the database is what doesn't exist.
    EXPECT_FALSE(OpmlTransfer::importFile(dir.filePath(QStringLiteral("no.mdb")), fixturePath("gbk-declared.opml")).ok);
    EXPECT_EQ(db.joined(kSources), before);
}

TEST(OpmlTransfer, AFailedImportSaysWhy)
{
    TempDatabase db;
    const QString before = db.joined(kSources);
    QTemporaryDir dir;
    const QString deep = dir.filePath(QStringLiteral("deep.opml"));
    writeFile(deep, inFolders(2000));
    const QString html = dir.filePath(QStringLiteral("page.opml"));
    writeFile(html, "<html><body/></html>");
    // The two refusals of OpmlReader reach the user as different texts: OverBounds for the deep
    // file, NotOpml for the HTML page.
    EXPECT_EQ(OpmlTransfer::importFile(db.path(), deep).error, QStringLiteral("文件过大或嵌套过深"));
    EXPECT_EQ(OpmlTransfer::importFile(db.path(), html).error, QStringLiteral("不是OPML文档"));

    // Another program holds the file past the wait for its lock.
    DatabaseView::setBusyWait(100);
    std::thread holder;
    // The lock is held for 500 ms and the import waits only 100 ms, so it gives up while the lock
    // is still there. Without wait() the import could run before the lock is taken.
    holdWriteLock(db.path(), std::chrono::milliseconds(500), holder).wait();
    const OpmlTransfer::Outcome locked = OpmlTransfer::importFile(db.path(), fixturePath("nested-folders.opml"));
    holder.join();
    // The wait is shared by the whole process; left at 100 ms, it would also shorten that of later
    // tests.
    DatabaseView::setBusyWait(DatabaseView::kBusyWait);
    EXPECT_EQ(locked.error, QStringLiteral("数据库正被其他程序使用，请稍后再试"));
    EXPECT_EQ(db.joined(kSources), before);
}

TEST(OpmlTransfer, AnImportWaitsForAnotherProgramsLock)
{
    TempDatabase db;
    std::thread holder;
    // No setBusyWait here: the default wait has to outlast the 300 ms for which the lock is held.
    holdWriteLock(db.path(), std::chrono::milliseconds(300), holder).wait();
    const OpmlTransfer::Outcome outcome = OpmlTransfer::importFile(db.path(), fixturePath("nested-folders.opml"));
    holder.join();
    EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_GT(outcome.added, 0);
}

TEST(OpmlTransfer, OurOwnRoundTripKeepsEveryRowWithAnAddress)
{
    TempDatabase from;
    from.exec(QStringLiteral("delete from rssid"));
    // Five rows with an address come first, three without one last: NULL, empty and only blanks.
    // Two addresses hold unescaped spaces, quotes and Chinese text, which have to come back
    // unchanged.
    from.exec(QStringLiteral(
        "insert into rssid (bt, lj, gx) values "
        "('关键词 新闻', 'https://news.example/ns?word=title关键词 新闻&tn=newsrss&sr=0&cl=2&rn=20&ct=0', 0), "
        "('全文 & \"词\"', 'https://news.example/ns?word=全文 & \"词\"&tn=newsrss&sr=0&cl=2&rn=20&ct=0', -1), "
        "('未勾选', 'http://off.example/rss', 0), ('勾选', 'https://on.example/Feed.XML?A=1', -1), "
        "('勾选为1', 'http://one.example/rss', 1), "
        "('没有地址', NULL, -1), ('空地址', '', 0), ('空白地址', '  ', -1)"));
    QTemporaryDir dir;
    const QString exported = dir.filePath(QStringLiteral("ours.opml"));
    const OpmlTransfer::Outcome written = OpmlTransfer::exportFile(from.path(), exported);
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    EXPECT_EQ(written.added, 5);
    EXPECT_EQ(written.skipped, 3);
    EXPECT_EQ(OpmlTransfer::exportReport(written), QStringLiteral("已导出 5 个RSS源，3 个没有地址，未导出。"));
    EXPECT_FALSE(readAll(exported).contains("xmlUrl=\"\""));

    TempDatabase to;
    to.exec(QStringLiteral("delete from rssid"));
    const OpmlTransfer::Outcome read = OpmlTransfer::importFile(to.path(), exported);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.added, 5);
    EXPECT_EQ(read.skipped, 0);
    // The limit follows the order by id and so picks the five rows with an address, the only ones
    // exported.
    EXPECT_EQ(to.joined(kSources), from.joined(kSources + QStringLiteral(" limit 5")));
}

TEST(OpmlTransfer, ExportRoundTripsThroughAnotherReadersFile)
{
    TempDatabase from;
    // The table isn't emptied first, so the export mixes the database's own rows, this one and
    // those of the imported file; the expected number is therefore counted from the table.
    from.exec(QStringLiteral("insert into rssid (bt, lj, gx) values ('关键词 & \"引号\"', "
                             "'https://news.example/ns?word=title中国&tn=newsrss&sr=0&cl=2&rn=20&ct=0', 0)"));
    ASSERT_TRUE(OpmlTransfer::importFile(from.path(), fixturePath("gbk-declared.opml")).ok);
    QTemporaryDir dir;
    const QString exported = dir.filePath(QStringLiteral("out.opml"));
    const OpmlTransfer::Outcome written = OpmlTransfer::exportFile(from.path(), exported);
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    EXPECT_EQ(written.added, from.scalar(QStringLiteral("select count(*) from rssid")).toInt());

    TempDatabase to;
    to.exec(QStringLiteral("delete from rssid"));
    const OpmlTransfer::Outcome read = OpmlTransfer::importFile(to.path(), exported);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.added, written.added);
    // Names and addresses are compared first, then the same rows with their flag, so that a
    // failure shows which of the two was lost.
    const QString namesAndAddresses = QStringLiteral("select bt || '|' || lj from rssid order by id");
    EXPECT_EQ(to.joined(namesAndAddresses), from.joined(namesAndAddresses));

    EXPECT_EQ(to.joined(kSources), from.joined(kSources));

    // An export over an existing file replaces it whole.
    writeFile(exported, QByteArray(100000, 'x'));
    // Any old bytes left after the closing tag would make the file malformed, and the read below
    // would refuse it.
    ASSERT_TRUE(OpmlTransfer::exportFile(to.path(), exported).ok);
    EXPECT_TRUE(OpmlReader::read(readAll(exported)).has_value());
}
