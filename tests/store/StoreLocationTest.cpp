#include "store/StoreLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace hyt;

namespace {

// Replaces the content of an existing file. A failed open ends only this helper: the failure is
// recorded, but the calling test goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    // Opening a file for writing does not create its folders, so they are made first; mkpath also
    // succeeds when they exist.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened reads as empty, so an empty result alone does not tell a missing
// file from an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// GoogleTest builds a new fixture for each test, so each starts with an empty folder that is
// removed with the fixture.
class StoreLocationTest : public ::testing::Test {
protected:
    // Only builds the path; nothing is created on disk.
    QString at(const QString &relative) const { return dir.filePath(relative); }

    QTemporaryDir dir;
};

TEST_F(StoreLocationTest, APortableFolderKeepsItsFilesBesideTheExecutable)
{
    writeFile(at(QStringLiteral("portable/rss.mdb")), "portable");
    // Even with an installed copy around, a database beside the program wins.
    writeFile(at(QStringLiteral("share/hongyuetai/rss.mdb")), "delivered");
    const StoreLocation location = StoreLocation::choose(at(QStringLiteral("portable")), at(QStringLiteral("data")),
                                                         at(QStringLiteral("share/hongyuetai")));
    EXPECT_EQ(location.folder(), at(QStringLiteral("portable")));
    EXPECT_EQ(location.databasePath(), at(QStringLiteral("portable/rss.mdb")));
    EXPECT_EQ(location.addressListPath(), at(QStringLiteral("portable/rss源地址.txt")));
    EXPECT_EQ(location.settingsPath(), at(QStringLiteral("portable/hongyuetai.ini")));
    EXPECT_TRUE(location.provide());
    // For a portable copy, provide() must not leave even an empty data folder behind.
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("data"))));
}

TEST_F(StoreLocationTest, AnInstallUsesTheUsersDataFolderFilledOnceFromTheDeliveredFiles)
{
    writeFile(at(QStringLiteral("prefix/share/hongyuetai/rss.mdb")), "delivered");
    writeFile(at(QStringLiteral("prefix/share/hongyuetai/rss源地址.txt")), "list");
    // The program's folder exists but holds no database, which is what sets this case apart from
    // the portable one.
    QDir().mkpath(at(QStringLiteral("prefix/bin")));
    const StoreLocation location = StoreLocation::choose(at(QStringLiteral("prefix/bin")), at(QStringLiteral("home/data")),
                                                         at(QStringLiteral("prefix/share/hongyuetai")));
    EXPECT_EQ(location.folder(), at(QStringLiteral("home/data")));
    ASSERT_TRUE(location.provide());
    EXPECT_EQ(readFile(location.databasePath()), "delivered");
    EXPECT_EQ(readFile(location.addressListPath()), "list");
    // Settings are not among the delivered files, so provide() must not create an empty one.
    EXPECT_FALSE(QFileInfo::exists(location.settingsPath()));
    EXPECT_TRUE(QFileInfo(location.databasePath()).isWritable());

    // The user's files are never replaced, and the next start finds them.
    writeFile(location.databasePath(), "the user's own");
    writeFile(location.databasePath() + QStringLiteral("-wal"), "log");
    // The delivered content now differs from the first copy, so a second copy over the user's file
    // would show in the bytes read below.
    writeFile(at(QStringLiteral("prefix/share/hongyuetai/rss.mdb")), "a newer delivery");
    const StoreLocation again = StoreLocation::choose(at(QStringLiteral("prefix/bin")), at(QStringLiteral("home/data")),
                                                      at(QStringLiteral("prefix/share/hongyuetai")));
    EXPECT_EQ(again.folder(), location.folder());
    ASSERT_TRUE(again.provide());
    EXPECT_EQ(readFile(again.databasePath()), "the user's own");
    EXPECT_EQ(readFile(again.databasePath() + QStringLiteral("-wal")), "log");
    // The three are rss.mdb, its -wal log and the address list. A fourth would be a leftover of
    // the copying.
    EXPECT_EQ(QDir(again.folder()).entryList(QDir::Files).size(), 3);
}

TEST_F(StoreLocationTest, WithoutAnyDeliveredFileAWritableFolderIsUsedAsItIs)
{
    QDir().mkpath(at(QStringLiteral("bare")));
    const StoreLocation location = StoreLocation::choose(at(QStringLiteral("bare")), at(QStringLiteral("data")),
                                                         at(QStringLiteral("share/hongyuetai")));
    EXPECT_EQ(location.folder(), at(QStringLiteral("bare")));
    // A delivered folder was passed in, but nothing exists there, so the location reports none.
    EXPECT_TRUE(location.deliveredFolder().isEmpty());
}

// A real SQLite file made by the given statements.
void writeDatabase(const QString &path, const QStringList &statements)
{
    {
        // A connection name of its own keeps this apart from the default connection and lets it be
        // removed by name below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("made"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const QString &statement : statements)
            ASSERT_TRUE(QSqlQuery(db).exec(statement)) << statement.toStdString();
        db.close();
    }
    // Qt wants no QSqlDatabase or query object left on a connection when it is removed, so the
    // block above ends their lives first.
    QSqlDatabase::removeDatabase(QStringLiteral("made"));
}

// A Qt message handler is a plain function without a context argument, so what it collects has to
// be global.
QStringList g_messages;

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}

// A failed copy leaves a file that holds nothing of the user's: the next start
// puts the delivered file in its place and says so. Anything of the user's stays.
TEST_F(StoreLocationTest, ADatabaseThatHoldsNothingIsReplacedByTheDeliveredFile)
{
    // Each row is one existing file and whether provide() may replace it. Setting user_version
    // makes SQLite write a file that is not empty yet has no table. An rssid table counts as the
    // user's even without rows, while other tables count only once they hold a row. The table
    // named odd "name has a quote in it, so a row is found there only if the name is quoted
    // properly in the query. Bytes that are no database at all are kept too.
    const struct {
        const char *name;
        QStringList statements;   // none: the file has the bytes of `bytes`
        QByteArray bytes;
        bool replaced;
    } cases[] = {
        {"zero bytes", {}, "", true},
        {"no tables", {QStringLiteral("pragma user_version = 7")}, {}, true},
        {"tables of no rows, none rssid", {QStringLiteral("create table x (a)"), QStringLiteral("create table newrss (bt)")}, {}, true},
        {"an empty rssid", {QStringLiteral("create table rssid (id integer primary key, lj text)")}, {}, false},
        {"a row in another table", {QStringLiteral("create table x (a)"), QStringLiteral("insert into x values (1)")}, {}, false},
        {"a row in a table of an odd name",
         {QStringLiteral("create table \"odd \"\"name\" (a)"), QStringLiteral("insert into \"odd \"\"name\" values (1)")}, {}, false},
        {"no database at all", {}, "the user's own", false},
    };
    // The handler serves the whole process and must be put back after the loop. The loop body
    // therefore uses EXPECT only: an ASSERT in it would return early and leave keepMessage
    // installed for later tests.
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A root for each case, so that no file of one case is found by the next.
        QTemporaryDir root;
        const QString delivered = root.filePath(QStringLiteral("prefix/share/hongyuetai"));
        writeFile(delivered + QStringLiteral("/rss.mdb"), "delivered");
        QDir().mkpath(root.filePath(QStringLiteral("prefix/bin")));
        const StoreLocation location = StoreLocation::choose(root.filePath(QStringLiteral("prefix/bin")),
                                                             root.filePath(QStringLiteral("data")), delivered);
        if (c.statements.isEmpty()) {
            writeFile(location.databasePath(), c.bytes);
        } else {
            // SQLite creates a missing file but not a missing folder; in the other branch
            // writeFile makes the folder.
            QDir().mkpath(location.folder());
            writeDatabase(location.databasePath(), c.statements);
        }
        const QByteArray before = readFile(location.databasePath());
        // Drops messages raised while the case was set up, so that only those of provide() are
        // counted.
        g_messages.clear();

        EXPECT_TRUE(location.provide());
        EXPECT_EQ(readFile(location.databasePath()), c.replaced ? QByteArray("delivered") : before);
        // A replacement is announced exactly once, and a kept file causes no message at all.
        EXPECT_EQ(g_messages.size(), c.replaced ? 1 : 0) << g_messages.join(u'\n').toStdString();
        // The count above is only an EXPECT, so the list may still be empty here, and first()
        // needs an element.
        if (c.replaced && !g_messages.isEmpty()) {
            EXPECT_TRUE(g_messages.first().contains(location.databasePath())) << g_messages.first().toStdString();
        }
        // No journal, temporary file or set-aside copy may remain. No address list was delivered
        // in these cases, so none is expected.
        EXPECT_EQ(QDir(location.folder()).entryList(QDir::Files), QStringList{QStringLiteral("rss.mdb")});
    }
    qInstallMessageHandler(previous);
}

// A portable folder has no delivered file to copy: a database of 0 bytes or
// without a single table gets the program's tables, and says so. Nothing
// else is touched.
TEST_F(StoreLocationTest, APortableDatabaseWithoutTablesGetsTheProgramsTables)
{
    const struct {
        const char *name;
        QStringList statements;   // none: the file has the bytes of `bytes`
        QByteArray bytes;
        bool made;
    } cases[] = {
        {"zero bytes", {}, "", true},
        {"no tables", {QStringLiteral("pragma user_version = 7")}, {}, true},
        {"a table of no rows", {QStringLiteral("create table x (a)")}, {}, false},
        {"no database at all", {}, "the user's own", false},
    };
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString database = root.filePath(QStringLiteral("portable/rss.mdb"));
        if (c.statements.isEmpty()) {
            writeFile(database, c.bytes);
        } else {
            QDir().mkpath(root.filePath(QStringLiteral("portable")));
            writeDatabase(database, c.statements);
        }
        const StoreLocation location = StoreLocation::choose(root.filePath(QStringLiteral("portable")),
                                                             root.filePath(QStringLiteral("data")),
                                                             root.filePath(QStringLiteral("share/hongyuetai")));
        ASSERT_EQ(location.databasePath(), database);
        const QByteArray before = readFile(location.databasePath());
        g_messages.clear();

        EXPECT_TRUE(location.provide());
        EXPECT_EQ(g_messages.size(), c.made ? 1 : 0) << g_messages.join(u'\n').toStdString();
        if (!c.made) {
            EXPECT_EQ(readFile(location.databasePath()), before);
            continue;
        }
        if (!g_messages.isEmpty()) {
            EXPECT_TRUE(g_messages.first().contains(location.databasePath())) << g_messages.first().toStdString();
        }
        // A source can be added to it, as to the delivered file.
        writeDatabase(database, {QStringLiteral("insert into rssid (bt, lj, gx) values ('源', 'http://127.0.0.1/r', 1)")});
    }
    qInstallMessageHandler(previous);
}

// An empty main file beside a write-ahead log may hold what the log has not
// yet written back: it is the user's.
TEST_F(StoreLocationTest, AnEmptyDatabaseWithALogBesideItIsKept)
{
    writeFile(at(QStringLiteral("prefix/share/hongyuetai/rss.mdb")), "delivered");
    QDir().mkpath(at(QStringLiteral("prefix/bin")));
    const StoreLocation location = StoreLocation::choose(at(QStringLiteral("prefix/bin")), at(QStringLiteral("data")),
                                                         at(QStringLiteral("prefix/share/hongyuetai")));
    // The same zero bytes are replaced in the test above; only the log written next makes the
    // difference.
    writeFile(location.databasePath(), "");
    writeFile(location.databasePath() + QStringLiteral("-wal"), "log");
    EXPECT_TRUE(location.provide());
    EXPECT_EQ(readFile(location.databasePath()), QByteArray());
    EXPECT_EQ(readFile(location.databasePath() + QStringLiteral("-wal")), "log");
}

#ifdef Q_OS_UNIX
// Rights only a user without root's show: a read-only installed file and a
// folder nobody may write. Root writes either, so as root these cases run
// again as an unprivileged user (below).
class StoreLocationAsAUser : public StoreLocationTest {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running.
        if (::geteuid() == 0)
            GTEST_SKIP() << "root may write anything: run as a user by StoreLocationTest.CasesOfRightsRunAsAUser";
        ASSERT_TRUE(dir.isValid());
    }
    // Runs before the fixture's temporary folder is destroyed. Each test makes only one of the two
    // folders; for the other, setPermissions just returns false.
    void TearDown() override
    {
        // A folder made unwritable must be writable again to be removed.
        for (const QString &folder : {at(QStringLiteral("locked")), at(QStringLiteral("prefix/share/hongyuetai"))})
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

TEST_F(StoreLocationAsAUser, TheUsersCopyOfAReadOnlyDeliveredDatabaseIsTheUsersToWrite)
{
    const QString delivered = at(QStringLiteral("prefix/share/hongyuetai/rss.mdb"));
    writeFile(delivered, "delivered");
    QDir().mkpath(at(QStringLiteral("prefix/bin")));
    ASSERT_TRUE(QFile::setPermissions(delivered, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Makes sure the file system honours the mode; otherwise the test would pass without proving
    // anything.
    ASSERT_FALSE(QFileInfo(delivered).isWritable());
    const StoreLocation location = StoreLocation::choose(at(QStringLiteral("prefix/bin")), at(QStringLiteral("home/data")),
                                                         at(QStringLiteral("prefix/share/hongyuetai")));
    ASSERT_TRUE(location.provide());
    // Opening the copy for writing tests the actual access, not just the mode bits.
    QFile copy(location.databasePath());
    EXPECT_TRUE(copy.open(QIODevice::ReadWrite)) << "the copy kept the installed file's read-only mode";
}

TEST_F(StoreLocationAsAUser, AProgramFolderThatCannotBeWrittenLeavesTheFilesInTheUsersDataFolder)
{
    const QString folder = at(QStringLiteral("locked"));
    QDir().mkpath(folder);
    // The owner may still list and enter the folder, so only the missing write right can turn
    // choose() away from it.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    ASSERT_FALSE(QFileInfo(folder).isWritable());
    const StoreLocation location = StoreLocation::choose(folder, at(QStringLiteral("data")),
                                                         at(QStringLiteral("share/hongyuetai")));
    EXPECT_EQ(location.folder(), at(QStringLiteral("data")));
}

// A portable copy unpacked where nothing can be made (Program Files, a locked
// stick) keeps working from the user's data folder, filled from beside the
// program; the start that fills it says so, later ones find it silently.
TEST_F(StoreLocationAsAUser, ALockedPortableFolderIsServedFromTheUsersDataFolderAndSaysSoOnce)
{
    const QString folder = at(QStringLiteral("locked"));
    writeFile(folder + QStringLiteral("/rss.mdb"), "portable");
    writeFile(folder + QStringLiteral("/rss源地址.txt"), "list");
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const auto choose = [&] {
        return StoreLocation::choose(folder, at(QStringLiteral("data")), at(QStringLiteral("share/hongyuetai")));
    };
    const StoreLocation first = choose();
    EXPECT_EQ(first.folder(), at(QStringLiteral("data")));
    ASSERT_TRUE(first.provide());
    EXPECT_EQ(readFile(first.databasePath()), "portable");
    EXPECT_EQ(readFile(first.addressListPath()), "list");
    EXPECT_TRUE(QFileInfo(first.databasePath()).isWritable());
    EXPECT_EQ(first.notice(), StoreLocation::Notice::PortableFolderLocked);

    writeFile(first.databasePath(), "the user's own");
    const StoreLocation again = choose();
    ASSERT_TRUE(again.provide());
    EXPECT_EQ(readFile(again.databasePath()), "the user's own");
    EXPECT_EQ(again.notice(), StoreLocation::Notice::None);
}

// A rss.mdb the user made read-only in a folder that can be written is the
// user's choice: it is used where it is, and the user hears that nothing is stored.
TEST_F(StoreLocationAsAUser, AReadOnlyPortableDatabaseStaysWhereItIsAndSaysSo)
{
    const QString folder = at(QStringLiteral("portable"));
    writeFile(folder + QStringLiteral("/rss.mdb"), "portable");
    ASSERT_TRUE(QFile::setPermissions(folder + QStringLiteral("/rss.mdb"), QFile::ReadOwner));
    const StoreLocation location = StoreLocation::choose(folder, at(QStringLiteral("data")),
                                                         at(QStringLiteral("share/hongyuetai")));
    EXPECT_EQ(location.folder(), folder);
    EXPECT_TRUE(location.provide());
    EXPECT_EQ(location.notice(), StoreLocation::Notice::ReadOnlyDatabase);
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("data"))));
}

TEST(StoreLocationRights, CasesOfRightsRunAsAUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "not root: StoreLocationAsAUser runs as it is";
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        GTEST_SKIP() << "setpriv (util-linux) is not installed";
    // A throw-away user: nobody's uid and group, no supplementary groups.
    QProcess user;
    user.setProcessChannelMode(QProcess::MergedChannels);
    user.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                         QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=StoreLocationAsAUser.*")});
    ASSERT_TRUE(user.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(user.readAll());
    if (output.contains(QStringLiteral("Permission denied")))
        GTEST_SKIP() << "this test program cannot be run by another user here: " << output.toStdString();
    EXPECT_EQ(user.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 4 tests."))) << output.toStdString();
}
#endif

} // namespace
