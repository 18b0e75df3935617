#include "feeds/OpmlReader.h"
#include "feeds/OpmlTransfer.h"
#include "feeds/OpmlWriter.h"

#include "support/QtPrinters.h"
#include "support/TempDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace hyt;
using namespace hyt::test;

namespace {

QString fixturePath(const char *name)
{
    return QStringLiteral(HYT_FIXTURES_DIR "/opml/") + QLatin1String(name);
}

QByteArray fixture(const char *name)
{
    QFile file(fixturePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

const QString kSources = QStringLiteral("select bt || '|' || lj || '|' || gx from rssid order by id");

} // namespace

TEST(OpmlReader, ReadsListsAsOtherReadersWriteThem)
{
    struct Case {
        const char *fixture;
        QList<OpmlSource> expected;
    };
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
        for (qsizetype i = 0; i < std::min(sources->size(), c.expected.size()); ++i) {
            EXPECT_EQ(sources->at(i).name, c.expected.at(i).name) << c.fixture << " #" << i;
            EXPECT_EQ(sources->at(i).address, c.expected.at(i).address) << c.fixture << " #" << i;
        }
    }
}

TEST(OpmlReader, RefusesWhatIsNoSubscriptionList)
{
    const QByteArray notLists[] = {
        QByteArrayLiteral("<rss version=\"2.0\"><channel><title>x</title></channel></rss>"),
        QByteArrayLiteral("<opml version=\"2.0\"><body><outline text=\"a\" xmlUrl=\"http://a/\"></body></opml>"),
        QByteArrayLiteral("<opml><body><outline text=\"&nbsp;\" xmlUrl=\"http://a/\"/></body></opml>"),
        QByteArray(),
    };
    for (const QByteArray &bytes : notLists)
        EXPECT_FALSE(OpmlReader::read(bytes).has_value()) << bytes.toStdString();
    const auto empty = OpmlReader::read("<opml version=\"2.0\"><head/><body/></opml>");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

TEST(OpmlWriter, WritesUtf8Opml2ThatReadsBack)
{
    const QList<OpmlSource> sources{
        {QStringLiteral("关键词 \"引号\" & <尖括号>"), QStringLiteral("https://news.example/ns?word=title中国&tn=newsrss&sr=0")},
        {QStringLiteral("控制\x01字符"), QStringLiteral("http://a.example/rss")},
        {QString(), QStringLiteral("http://b.example/rss")},
    };
    const QByteArray bytes = OpmlWriter::write(sources, QDateTime(QDate(2026, 12, 24), QTime(10, 0), QTimeZone::utc()));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << bytes.left(60).toStdString();
    EXPECT_TRUE(bytes.contains("<opml version=\"2.0\">"));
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
    EXPECT_EQ(back->at(1).name, QStringLiteral("控制字符"));
    EXPECT_EQ(back->at(2), sources.at(2));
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
    EXPECT_EQ(first.existing, 1);
    EXPECT_EQ(db.joined(kSources), QStringLiteral("已有|HTTPS://SSPAI.EXAMPLE/feed|0\n"
                                                  "只有标题|https://blog.example/atom.xml|-1\n"
                                                  "|https://untitled.example/rss|-1\n"
                                                  "Tom & Jerry 中文 <b>|https://tj.example/rss?x=1&y=2|-1\n"
                                                  "Old Reader|https://old.example/feed.xml|-1"));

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
    const QString cases[] = {rss, dir.filePath(QStringLiteral("missing.opml")), dir.path()};
    for (const QString &path : cases) {
        const OpmlTransfer::Outcome outcome = OpmlTransfer::importFile(db.path(), path);
        EXPECT_FALSE(outcome.ok) << path.toStdString();
        EXPECT_FALSE(outcome.error.isEmpty());
    }
    EXPECT_FALSE(OpmlTransfer::importFile(dir.filePath(QStringLiteral("no.mdb")), fixturePath("gbk-declared.opml")).ok);
    EXPECT_EQ(db.joined(kSources), before);
}

TEST(OpmlTransfer, ExportRoundTripsThroughAnotherReadersFile)
{
    TempDatabase from;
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
    const QString namesAndAddresses = QStringLiteral("select bt || '|' || lj from rssid order by id");
    EXPECT_EQ(to.joined(namesAndAddresses), from.joined(namesAndAddresses));

    // An export over an existing file replaces it whole.
    writeFile(exported, QByteArray(100000, 'x'));
    ASSERT_TRUE(OpmlTransfer::exportFile(to.path(), exported).ok);
    EXPECT_TRUE(OpmlReader::read(readAll(exported)).has_value());
}
