#include "store/LogCheckpoint.h"

#include "support/TempDatabase.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace hyt;
using hyt::test::TempDatabase;

namespace {

// The items a copy of the database file alone holds, without its log: what a
// backup or a move to another computer keeps.
int itemsInTheFileAlone(const QString &path)
{
    QTemporaryDir elsewhere;
    const QString copy = QDir(elsewhere.path()).filePath(QStringLiteral("rss.mdb"));
    if (!QFile::copy(path, copy))
        return -1;
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("alone"));
        db.setDatabaseName(copy);
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("select count(*) from newrss")) && query.next())
            count = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("alone"));
    return count;
}

} // namespace

// The day's items sit in the log while the program runs; after the merge the
// file alone has them, whether another connection is idle or in the middle of
// reading (the windows' views keep theirs open).
TEST(LogCheckpoint, TheFileAloneHoldsEveryCommittedItemAfterTheMerge)
{
    for (const bool readerMidway : {false, true}) {
        SCOPED_TRACE(readerMidway ? "a reader midway" : "connections idle");
        TempDatabase database;
        for (int i = 0; i < 50; ++i)
            database.exec(QStringLiteral("insert into newrss (id, bt, lj) values ('%1', '标题 %1', 'http://127.0.0.1:1/%1')").arg(i));
        ASSERT_EQ(itemsInTheFileAlone(database.path()), 0) << "the items were expected in the log before the merge";

        const QString readerName = QStringLiteral("reader");
        {
            QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), readerName);
            reader.setDatabaseName(database.path());
            ASSERT_TRUE(reader.open());
            QSqlQuery reading(reader);
            reading.setForwardOnly(true);
            if (readerMidway) {
                ASSERT_TRUE(reading.exec(QStringLiteral("select id from newrss")));
                ASSERT_TRUE(reading.next());
            }
            EXPECT_TRUE(LogCheckpoint::merge(database.path(), 200));
            EXPECT_EQ(itemsInTheFileAlone(database.path()), 50);
        }
        QSqlDatabase::removeDatabase(readerName);
    }
}

TEST(LogCheckpoint, AMissingFileIsNotMade)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("rss.mdb"));
    EXPECT_FALSE(LogCheckpoint::merge(path));
    EXPECT_FALSE(QFile::exists(path));
}
