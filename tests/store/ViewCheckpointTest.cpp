// A commit never moves the write-ahead log into the file; checkpointLog()
// does, without waiting for anyone.
#include "store/DatabaseView.h"

#include "support/FileAlone.h"
#include "support/TempDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using hyt::DatabaseView;
using namespace hyt::test;

namespace {

void openOn(DatabaseView &view, const QString &path)
{
    view.setDatabaseName(path);
    view.setRecordSource(QStringLiteral("newrss"));
    ASSERT_TRUE(view.refresh());
}

// Items [from, from + count) in one transaction, with titles long enough that
// a few thousand fill more log than an automatic checkpoint would leave.
bool addItems(DatabaseView &view, int from, int count)
{
    DatabaseView::Transaction transaction(view);
    for (int i = from; i < from + count; ++i) {
        if (!view.run(QStringLiteral("insert into newrss (id, bt, lj) values ('1', ?, ?)"),
                      {QStringLiteral("标题 %1 ").arg(i).repeated(20), QStringLiteral("http://127.0.0.1:1/%1").arg(i)}))
            return false;
    }
    return transaction.commit();
}

} // namespace

// A pass's writes on one connection, then a save on another (the windows'):
// neither commit holds its thread to move the log.
TEST(ViewCheckpoint, CommitsLeaveALargeLogInPlace)
{
    TempDatabase database;
    DatabaseView worker, windows;
    openOn(worker, database.path());
    openOn(windows, database.path());
    ASSERT_TRUE(addItems(worker, 0, 8000));
    ASSERT_GT(logBytes(database.path()), 1000 * 4096) << "the log must outgrow SQLite's own checkpoint size";
    ASSERT_TRUE(addItems(windows, 8000, 1));
    EXPECT_EQ(itemsInTheFileAlone(database.path()), 0);
    EXPECT_TRUE(worker.checkpointLog());
    EXPECT_EQ(itemsInTheFileAlone(database.path()), 8001);
}

// A read begun before the last commit keeps that commit in the log: the
// checkpoint moves what it can and says so without failing (the file alone is
// then no whole snapshot), and the next one moves the rest and empties the log.
TEST(ViewCheckpoint, AnOpenReadMakesItPartialAndTheNextOneFinishes)
{
    TempDatabase database;
    DatabaseView writer;
    openOn(writer, database.path());
    ASSERT_TRUE(addItems(writer, 0, 30));
    const QString readerName = QStringLiteral("midway reader");
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), readerName);
        reader.setDatabaseName(database.path());
        ASSERT_TRUE(reader.open());
        QSqlQuery reading(reader);
        reading.setForwardOnly(true);
        ASSERT_TRUE(reading.exec(QStringLiteral("select id from newrss")));
        ASSERT_TRUE(reading.next());
        ASSERT_TRUE(addItems(writer, 30, 20));
        EXPECT_FALSE(writer.checkpointLog());
        EXPECT_GT(logBytes(database.path()), 0);
    }
    QSqlDatabase::removeDatabase(readerName);
    EXPECT_TRUE(writer.checkpointLog());
    EXPECT_EQ(itemsInTheFileAlone(database.path()), 50);
    EXPECT_EQ(logBytes(database.path()), 0);
}

// A file kept with a rollback journal has no log to move and gets none.
TEST(ViewCheckpoint, AFileWithoutALogIsLeftAsItIs)
{
    TempDatabase database;
    database.exec(QStringLiteral("pragma journal_mode = delete"));
    DatabaseView writer;
    openOn(writer, database.path());
    ASSERT_TRUE(addItems(writer, 0, 5));
    EXPECT_TRUE(writer.checkpointLog());
    EXPECT_FALSE(QFileInfo::exists(database.path() + QStringLiteral("-wal")));
    EXPECT_EQ(itemsInTheFileAlone(database.path()), 5);
}
