/*
 * Checks a copy of the delivered database itself, without any of the store classes: its columns,
 * settings, built-in sources, journal mode and indexes. It also compares the address list next to
 * the delivered file with the sources in the table, so the two have to be changed together.
 */
#include "support/TempDatabase.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using hyt::test::TempDatabase;

TEST(DeliveredDatabase, HasTheTablesSettingsAndBuiltInSources)
{
    TempDatabase db;
    // The names are joined in declared order, so moving a column fails here just as renaming one
    // does.
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(name) from (select name from pragma_table_info('rssid'))")).toString(),
              QStringLiteral("id,bt,lj,gx,bs"));
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(name) from (select name from pragma_table_info('newrss'))")).toString(),
              QStringLiteral("id,bt,lj,rq,zz,kk,rqday"));
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(name) from (select name from pragma_table_info('csb'))")).toString(),
              QStringLiteral("csm,cs"));
    EXPECT_EQ(db.scalar(QStringLiteral("select cs from csb where csm='yc'")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("select cs from csb where csm='gb'")).toInt(), -1);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from csb")).toInt(), 2);
    EXPECT_GE(db.scalar(QStringLiteral("select count(*) from rssid where bs=-1 and gx=-1")).toInt(), 5);
    // With the check above, this requires the shipped sources to carry -1 in both flags.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from rssid where bs<>-1 or gx<>-1")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss")).toInt(), 0);
    // The write-ahead mode is recorded in the database file, so it survives copying and applies to
    // whoever opens it.
    EXPECT_EQ(db.scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("wal"));
    // The finds compare without case, so the indexes must too, or they go unused.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from pragma_index_list('newrss')")).toInt(), 3);
}

TEST(DeliveredDatabase, FindsByTitleLinkAndDayUseTheIndexes)
{
    // The readable step is the fourth column of explain query plan, hence index 3. An index with a
    // different collation from the comparison would not be chosen, and the plan would show a scan
    // or another index.
    TempDatabase db;
    for (const char *column : {"bt", "lj", "rqday"}) {
        const QString plan = db.joined(
            QStringLiteral("explain query plan select * from newrss where %1 = 'Ab' order by rowid limit 1")
                .arg(QLatin1String(column)),
            3);
        EXPECT_TRUE(plan.contains(QStringLiteral("USING INDEX newrss_%1").arg(QLatin1String(column)))) << plan.toStdString();
    }
}

TEST(DeliveredDatabase, AddressListNamesEveryBuiltInSource)
{
    TempDatabase db;
    QFile list(QFileInfo(QStringLiteral(HYT_DELIVERED_DB)).absolutePath() + QStringLiteral("/rss源地址.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // The list must use CRLF line ends. With bare LF the whole text would stay one entry, and a
    // carriage return would remain on a differently ended line.
    const QStringList lines = QString::fromUtf8(list.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.join(QLatin1Char('\n')),
              db.scalar(QStringLiteral("select group_concat(lj, char(10)) from (select lj from rssid where bs=-1 order by id)")).toString());
}
