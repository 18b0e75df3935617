/*
 * Checks that rebuilding after a change of the seed script leaves the user's database alone while
 * the delivered copy follows the seed. The fixture configures the real project with a private copy
 * of the seed, and the test builds the user_db target twice with a changed seed in between.
 * Between the builds a connection stays open and adds rows, as a running reader would. Afterwards
 * new connections read both files.
 */
#include "store/DatabaseView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace hyt;

namespace {

// The project's real build, configured into a folder of the test's own with
// a seed script the test may change.
class UserDatabaseBuildTest : public ::testing::Test {
protected:
    // The order matters: the seed copy must exist before the configure step, which is given its
    // path. The copy lets the test edit the script without touching the source tree.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        seed = dir.filePath(QStringLiteral("seed.sql"));
        build = dir.filePath(QStringLiteral("build"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(HYT_SOURCE_DIR "/src/store/seed.sql"), seed));
        // A copied file keeps the permissions of its source, which may be read-only, and the test
        // appends to it later.
        QFile::setPermissions(seed, QFile::ReadOwner | QFile::WriteOwner);
        run({QStringLiteral("-S"), QStringLiteral(HYT_SOURCE_DIR), QStringLiteral("-B"), build,
             QStringLiteral("-G"), QStringLiteral(HYT_CMAKE_GENERATOR), QStringLiteral("-DCMAKE_BUILD_TYPE=Release"),
             QStringLiteral("-DHYT_BUILD_TESTS=OFF"), QStringLiteral("-DHYT_SEED_SQL=") + seed});
    }

    // The build step every start of the reader from the build tree depends on.
    void buildTheDatabase()
    {
        run({QStringLiteral("--build"), build, QStringLiteral("--target"), QStringLiteral("user_db")});
    }

    // Runs CMake and fails on a timeout or a non-zero exit, with its output in the message. The
    // limit is 110 seconds.
    void run(const QStringList &arguments)
    {
        QProcess cmake;
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        cmake.start(QStringLiteral(HYT_CMAKE_COMMAND), arguments);
        ASSERT_TRUE(cmake.waitForFinished(110000));
        ASSERT_EQ(cmake.exitCode(), 0) << cmake.readAll().toStdString();
    }

    QTemporaryDir dir;
    QString seed, build;
};

// A side connection like the reader's, left open during the rebuild.
class Connection {
public:
    // A random connection name lets several of these be open at once, since Qt replaces a
    // connection when a name is used again.
    explicit Connection(const QString &path)
        : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // Case folding is installed as part of opening, so ok() is true when both steps worked.
        m_ok = db.open() && DatabaseView::installCaseFolding(db);
    }
    // The handle in the first line is a temporary and gone by the second. Qt warns if a connection
    // is removed while a handle to it is alive.
    ~Connection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_ok; }
    bool exec(const QString &sql) { return QSqlQuery(QSqlDatabase::database(m_name, false)).exec(sql); }
    // Joins the first column of all rows with "|": rows a and b give "a|b". A failed query gives
    // an empty string, just as no rows do.
    QString joined(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        QStringList values;
        if (query.exec(sql)) {
            while (query.next())
                values << query.value(0).toString();
        }
        return values.join(u'|');
    }

private:
    QString m_name;
    bool m_ok = false;
};

TEST_F(UserDatabaseBuildTest, RebuildingWithAChangedSeedKeepsTheUsersRows)
{
    buildTheDatabase();
    const QString user = build + QStringLiteral("/rss.mdb");
    const QString delivered = build + QStringLiteral("/delivered/rss.mdb");
    ASSERT_TRUE(QFileInfo(user).isFile());
    ASSERT_TRUE(QFileInfo(delivered).isFile());

    {
        Connection reader(user);
        ASSERT_TRUE(reader.ok());
        // The rows stay in the write-ahead log while the reader runs.
        ASSERT_TRUE(reader.exec(QStringLiteral("pragma wal_autocheckpoint=0")));
        ASSERT_TRUE(reader.exec(QStringLiteral("insert into rssid (bt, lj, gx, bs) values ('我的源', 'http://127.0.0.1:9/mine.xml', -1, 0)")));
        ASSERT_TRUE(reader.exec(QStringLiteral("insert into newrss (id, bt, lj, kk) values ('8', '我读过的新闻', 'http://127.0.0.1:9/a', 1)")));
        ASSERT_TRUE(reader.exec(QStringLiteral("update csb set cs = 1 where csm = 'yc'")));
        // With automatic checkpoints off, the rows are still in the log. A build that replaced the
        // file or dropped the log would lose them.
        const qint64 walSize = QFileInfo(user + QStringLiteral("-wal")).size();
        ASSERT_GT(walSize, 0);

        // Changes the seed so that the second build has a reason to make the database again. The
        // new row has bs = -1, whereas the user's row has bs = 0.
        QFile script(seed);
        ASSERT_TRUE(script.open(QIODevice::Append));
        script.write("\nINSERT INTO rssid (bt, lj, gx, bs) VALUES ('新的内置源', 'https://new.example/rss.xml', -1, -1);\n");
        script.close();
        buildTheDatabase();

        // The log has neither shrunk nor grown, so the build left it as the open connection had
        // it.
        EXPECT_EQ(QFileInfo(user + QStringLiteral("-wal")).size(), walSize);
        EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("-shm")));
        EXPECT_EQ(reader.joined(QStringLiteral("select bt from newrss")), QStringLiteral("我读过的新闻"));
    }

    // The reader's connection is closed by now, so this one shows what lasts for the next start.
    Connection after(user);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after.joined(QStringLiteral("select bt from rssid where bs = 0")), QStringLiteral("我的源"));
    EXPECT_EQ(after.joined(QStringLiteral("select kk from newrss where bt = '我读过的新闻'")), QStringLiteral("1"));
    EXPECT_EQ(after.joined(QStringLiteral("select cs from csb where csm = 'yc'")), QStringLiteral("1"));
    // A zero here and a one in the delivered file together show that the build ran and still left
    // the user's file alone.
    EXPECT_EQ(after.joined(QStringLiteral("select count(*) from rssid where bt = '新的内置源'")), QStringLiteral("0"));

    // The delivered file did follow the seed.
    Connection pristine(delivered);
    ASSERT_TRUE(pristine.ok());
    EXPECT_EQ(pristine.joined(QStringLiteral("select count(*) from rssid where bt = '新的内置源'")), QStringLiteral("1"));
    EXPECT_EQ(pristine.joined(QStringLiteral("select count(*) from newrss")), QStringLiteral("0"));
}

} // namespace
