/*
 * Runs the store classes against a database that cannot be written, as on locked media. The
 * fixture prepares rows in a temporary database, copies it to a locked folder and hands over the
 * path. Reading and searching must work as usual, while saves report failure and leave the view
 * usable.
 */
#include "store/DatabaseView.h"
#include "store/SourceTable.h"
#include "support/TempDatabase.h"

#include "support/ReadOnlyCopy.h"

#include <QDir>

#include <memory>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace hyt;
using hyt::test::ReadOnlyCopy;
using hyt::test::TempDatabase;

namespace {

// A copy of the delivered file, with a source and an item, in a folder that
// nobody may write.
class ReadOnlyDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            // The source database lives only in this inner scope; once copied, it is no longer
            // needed.
            TempDatabase source;
            source.exec(QStringLiteral("insert into rssid (bt, lj, gx, bs) values ('本地', 'http://127.0.0.1:1/feed.xml', -1, 0)"));
            source.exec(QStringLiteral("insert into newrss (id, bt, lj) values ('1', 'Élan 标题', 'http://127.0.0.1:1/a')"));
            // Moves the write-ahead log into the main file, since only the path of that file is
            // given to the copy. Otherwise the two rows just inserted could still sit in the log.
            source.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
            media = std::make_unique<ReadOnlyCopy>(source.path());
        }
        // Skipping in SetUp keeps the test body from running where the files would still be
        // writable and saves would succeed.
        if (!media->locked())
            GTEST_SKIP() << "this file system cannot make files immutable";
        folder = media->folder();
        path = media->path();
    }

    // Held by the fixture so that the copy outlives SetUp and lasts for the whole test.
    std::unique_ptr<ReadOnlyCopy> media;
    QString folder, path;
};

TEST_F(ReadOnlyDatabaseTest, SourcesAndItemsAreReadAndSavesFailSoftly)
{
    DatabaseView cycleSources;
    cycleSources.setDatabaseName(path);
    SourceTable sources(cycleSources);
    const QString local = QStringLiteral("http://127.0.0.1:1/feed.xml");
    QStringList addresses;
    for (const SourceTable::Source &source : sources.marked())
        addresses << source.address;
    EXPECT_TRUE(addresses.contains(local)) << addresses.join(u' ').toStdString();
    // Saves through the owner fail softly as well.
    EXPECT_EQ(sources.add(QStringLiteral("新"), QStringLiteral("http://127.0.0.1:1/new.xml"), true), SourceTable::Adding::Failed);
    EXPECT_FALSE(sources.setUpdating(local, false));
    EXPECT_EQ(sources.remove(local), SourceTable::Deleting::Failed);
    // The refused calls must not alter the list of marked sources.
    EXPECT_EQ(sources.marked().size(), addresses.size());

    DatabaseView items;
    items.setDatabaseName(path);
    items.setRecordSource(QStringLiteral("newrss"));
    ASSERT_TRUE(items.refresh());
    // The stored title begins with a capital É, so this hit needs case folding beyond ASCII, which
    // SQLite's own NOCASE does not do.
    ASSERT_TRUE(items.findFirst(QStringLiteral("bt"), QStringLiteral("élan 标题")));
    EXPECT_FALSE(items.noMatch());

    // Saves fail, the view stays usable and nothing changes.
    ASSERT_TRUE(items.edit());
    items.setValue(QStringLiteral("kk"), 1);
    // Starting an edit or a new row succeeds, since neither writes. The failure shows up at
    // update.
    EXPECT_FALSE(items.update());
    ASSERT_TRUE(items.addNew());
    items.setValue(QStringLiteral("bt"), QStringLiteral("新"));
    EXPECT_FALSE(items.update());
    ASSERT_TRUE(items.findFirst(QStringLiteral("bt"), QStringLiteral("Élan 标题")));
    EXPECT_EQ(items.value(QStringLiteral("kk")).toInt(), 0);
    ASSERT_TRUE(items.findFirst(QStringLiteral("bt"), QStringLiteral("新")));
    EXPECT_TRUE(items.noMatch());
    // No journal, log or shared-memory file may appear beside the database.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("rss.mdb")});
}

} // namespace
