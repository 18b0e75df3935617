/*
 * Checks that case folding gives one answer wherever the store compares text: in the direct
 * comparison, in finds on tables and SELECTs, in plain SQL and in the hyt_fold function. The tests
 * fill a temporary database and search it through DatabaseView or through SQL on the TempDatabase
 * itself. They also check that the indexes stay in step with the collation, including those of a
 * file first ordered by SQLite's own rule.
 */
#include "store/CaseFolding.h"

#include "store/DatabaseView.h"
#include "support/TempDatabase.h"

#include "support/QtPrinters.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace hyt;
using hyt::test::TempDatabase;

namespace {

// One text to store, one to look for, and whether the find must hit.
struct FoldCase {
    const char *stored;
    const char *looked;
    bool same;
};

// ASCII as before, the other cased scripts folded, CJK by its characters.
const FoldCase kCases[] = {
    {"Breaking News", "breaking news", true},
    {"A_B", "a_b", true},
    {"abc", "abd", false},
    {"Élan Ｃｈｉｎａ", "élan ｃｈｉｎａ", true},
    {"ÀÉÎÕÜ ÇÑ Ångström", "àéîõü çñ ångström", true},
    {"Straße", "STRASSE", true},
    {"ΣΟΦΊΑ", "σοφία", true},
    {"Οδυσσεύς", "ΟΔΥΣΣΕΎΣ", true},
    {"МОСКВА Новости", "москва новости", true},
    {"ＣＨＩＮＡ", "ｃｈｉｎａ", true},
    {"ＣＨＩＮＡ", "CHINA", false},
    {"国务院常务会议", "国务院常务会议", true},
    {"国务院常务会议", "国务院常務会议", false},
    {"中国ＧＤＰ增长", "中国ｇｄｐ增长", true},
    {"e", "é", false},
};

class CaseFoldingTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(CaseFoldingTest, EveryFindOfTheStoreComparesTheSameWay)
{
    const FoldCase c = GetParam();
    const QString stored = QString::fromUtf8(c.stored), looked = QString::fromUtf8(c.looked);
    TempDatabase db;
    // The text is pasted between SQL quotes, so a case containing an apostrophe would need it
    // doubled. Both columns get the same text, which lets one row serve the finds on bt and on lj.
    db.exec(QStringLiteral("insert into newrss (id, bt, lj) values ('1', '%1', '%1')").arg(stored));
    db.exec(QStringLiteral("insert into rssid (bt, lj, gx) values ('%1', '%1', 0)").arg(stored));

    const QByteArray a = stored.toUtf8(), b = looked.toUtf8();
    EXPECT_EQ(CaseFolding::compare(a.constData(), std::size_t(a.size()), b.constData(), std::size_t(b.size())) == 0, c.same);

    // Table finds go through the column's collation and its index.
    for (const char *column : {"bt", "lj"}) {
        DatabaseView items;
        items.setDatabaseName(db.path());
        items.setRecordSource(QStringLiteral("newrss"));
        // The return value says that the find ran, not that it hit, so it must be true for the
        // differing pairs too. The hit is read from noMatch().
        ASSERT_TRUE(items.findFirst(QLatin1String(column), looked));
        EXPECT_EQ(!items.noMatch(), c.same) << column;
    }
    DatabaseView sources;
    sources.setDatabaseName(db.path());
    sources.setRecordSource(QStringLiteral("rssid"));
    ASSERT_TRUE(sources.findFirst(QStringLiteral("lj"), looked));
    EXPECT_EQ(!sources.noMatch(), c.same);

    // A find on a SELECT agrees with the table's.
    DatabaseView selected;
    selected.setDatabaseName(db.path());
    // The row was inserted with gx 0, so this filter keeps it and any miss comes from the
    // comparison.
    selected.setRecordSource(QStringLiteral("select * from rssid where gx=0"));
    ASSERT_TRUE(selected.refresh());
    ASSERT_TRUE(selected.findFirst(QStringLiteral("bt"), looked));
    EXPECT_EQ(!selected.noMatch(), c.same);
}

INSTANTIATE_TEST_SUITE_P(Scripts, CaseFoldingTest, ::testing::ValuesIn(kCases));

TEST(CaseFolding, TheIndexesServeTheFoldedFindsAndStayConsistent)
{
    TempDatabase db;
    for (int i = 0; i < 200; ++i)
        db.exec(QStringLiteral("insert into newrss (id, bt, lj) values ('1', 'Έκτακτο ΝΈΟ %1 Straße', 'http://ÉLAN.example/%1')").arg(i));
    // Index 3 is the detail column of the query plan. An index serves an equality only if its
    // collation is the one the comparison uses, and ordering by rowid with a limit could otherwise
    // tempt the planner into scanning the table.
    const QString plan = db.joined(QStringLiteral("explain query plan select * from newrss where bt = 'x' order by rowid limit 1"), 3);
    EXPECT_TRUE(plan.contains(QStringLiteral("USING INDEX newrss_bt"))) << plan.toStdString();
    // The whole text is compared, so out of 200 rows just number 17 matches, with ß found as ss.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss where bt = 'έκτακτο νέο 17 strasse'")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss where lj = 'http://élan.example/17'")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
}

// A file written before: SQLite's own NOCASE ordered its indexes, where Ω
// sorts before α; folded, ω sorts after it.
TEST(CaseFolding, AnOlderFilesIndexesAreOrderedOnceAndItsRowsKept)
{
    TempDatabase db;
    {
        // A plain connection under its own name writes the rows, and the block ends its life
        // before removeDatabase, since Qt wants no query or database object still using a
        // connection that is removed.
        QSqlDatabase older = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        older.setDatabaseName(db.path());
        ASSERT_TRUE(older.open());
        QSqlQuery q(older);
        ASSERT_TRUE(q.exec(QStringLiteral("pragma user_version = 1")));
        for (int i = 0; i < 100; ++i) {
            ASSERT_TRUE(q.exec(QStringLiteral("insert into newrss (id, bt, lj) values ('1', 'Ω %1', 'a')").arg(i)));
            ASSERT_TRUE(q.exec(QStringLiteral("insert into newrss (id, bt, lj) values ('1', 'α %1', 'b')").arg(i)));
        }
        // Rebuilds the indexes that use NOCASE in this connection's order, which puts all the Ω
        // rows before the α rows.
        ASSERT_TRUE(q.exec(QStringLiteral("reindex nocase")));
        q.finish();
        older.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));

    DatabaseView items;
    items.setDatabaseName(db.path());
    items.setRecordSource(QStringLiteral("newrss"));
    // This first use through DatabaseView must bring the indexes into folded order before
    // searching. A search for ω in the old order would head past the α rows and could miss Ω 50.
    // Version 2 then marks the file as done, and the 200 rows are the 100 of each letter.
    ASSERT_TRUE(items.findFirst(QStringLiteral("bt"), QStringLiteral("ω 50")));
    EXPECT_FALSE(items.noMatch());
    EXPECT_EQ(db.scalar(QStringLiteral("pragma user_version")).toInt(), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss")).toInt(), 200);
    EXPECT_EQ(db.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
}

TEST(CaseFolding, FoldedTextOfTheSqlFunction)
{
    TempDatabase db;
    // Full-width letters change case but stay full-width, ß grows to ss, and CJK is left as it is.
    // NULL must stay NULL and not become an empty text.
    EXPECT_EQ(db.scalar(QStringLiteral("select hyt_fold('Élan ＣＨＩＮＡ ΣΟΦΊΑ Straße 新闻')")).toString(),
              QStringLiteral("élan ｃｈｉｎａ σοφία strasse 新闻"));
    EXPECT_TRUE(db.scalar(QStringLiteral("select hyt_fold(NULL)")).isNull());
}

} // namespace
