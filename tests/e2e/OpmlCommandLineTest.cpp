/*
 * Starts a copy of the program as a child process and checks its command line by exit code, output
 * and the rows left in its database. The fixture lays out a new folder for each test, run() starts
 * the copy there with no display, and sourceCount() reads the table over a connection of its own,
 * so what the program says is held against what it stored. The child processes of a test share one
 * database and one runtime folder: an earlier import shows in later runs, and a SingleInstance of
 * the test can be reached by the child.
 */
#include "app/SingleInstance.h"
#include "support/QtPrinters.h"
#include "support/Wait.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace hyt::test {
namespace {

// The real executable in a folder of its own, beside a fresh delivered database.
class OpmlCommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(HYT_EXECUTABLE), dir.filePath(QStringLiteral("hongyuetai"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(HYT_DELIVERED_DB), dir.filePath(QStringLiteral("rss.mdb"))));
        // QFile::copy takes the source's permissions along, so a read-only delivered database
        // would give a copy that an import may not write.
        QFile::setPermissions(dir.filePath(QStringLiteral("rss.mdb")), QFile::ReadOwner | QFile::WriteOwner);
    }

    struct Run {
        // Stays -1 unless the child ended by itself, so a crash or a timeout matches none of the
        // codes 0, 1 and 2 that the tests expect.
        int exitCode = -1;
        QString out;
        QString err;
    };
    // No display at all: a window, or even a GUI application object, would fail the run.
    // The event loop runs meanwhile, for a reader of the test's own.
    Run run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too: an inherited "offscreen" would let a GUI application start
        // without a display and hide the mistake.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        // The messages are Chinese and are decoded as UTF-8 below.
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        // Keeps the child away from a reader in the session that runs the tests, and gives it the
        // folder where the test's own reader listens.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        process.setProcessEnvironment(env);
        process.start(dir.filePath(QStringLiteral("hongyuetai")), arguments);
        Run result;
        // waitForFinished() would block this thread, and a SingleInstance in the test could not
        // take the child's message while the child runs.
        if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(20))) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "still running: " << arguments.join(u' ').toStdString();
            return result;
        }
        // exitCode() means something only after a normal exit.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // Gives -1 when the file cannot be opened or the query fails. A connection is made anew for
    // each call, so the count is what the last child left in the file.
    int sourceCount()
    {
        // Qt keeps connections by name, and adding one under a name in use replaces the earlier
        // one; a fresh UUID rules that out.
        const QString name = QUuid::createUuid().toString();
        int count = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(dir.filePath(QStringLiteral("rss.mdb")));
            QSqlQuery query(db);
            if (db.open() && query.exec(QStringLiteral("select count(*) from rssid")) && query.next())
                count = query.value(0).toInt();
        }
        // Comes after the block, because db and query must be destroyed before their connection is
        // removed; Qt warns of a connection still in use otherwise.
        QSqlDatabase::removeDatabase(name);
        return count;
    }

    QTemporaryDir dir;
    // Separate from the program's folder, and deleted with it when the fixture goes.
    QTemporaryDir runtime;
};

} // namespace

// The three runs build on each other and must keep their order. With 20 delivered sources, the
// import leaves 25 rows, the export writes 25 outlines, and reading that file back adds 0 and
// finds 25.
TEST_F(OpmlCommandLineTest, ImportsAndExportsWithoutAWindow)
{
    const int delivered = sourceCount();
    // Stops here on an empty table and on the -1 of a failed query, as the sums below would prove
    // nothing.
    ASSERT_GT(delivered, 0);

    const Run imported = run({QStringLiteral("--import-opml"), QStringLiteral(HYT_FIXTURES_DIR "/opml/nested-folders.opml")});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.err.isEmpty()) << imported.err.toStdString();
    EXPECT_EQ(imported.out.trimmed(), QStringLiteral("已导入 5 个RSS源，0 个已存在。"));
    EXPECT_EQ(sourceCount(), delivered + 5);

    const QString exported = dir.filePath(QStringLiteral("out.opml"));
    const Run written = run({QStringLiteral("--export-opml"), exported});
    EXPECT_EQ(written.exitCode, 0) << written.err.toStdString();
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Equality also shows that folders are not exported as outlines of their own; each would raise
    // the count above the number of sources.
    EXPECT_EQ(file.readAll().count("<outline "), delivered + 5);

    // The exported list reads back in whole: every feed is there already.
    const Run again = run({QStringLiteral("--import-opml"), exported});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out.trimmed(), QStringLiteral("已导入 0 个RSS源，%1 个已存在。").arg(delivered + 5));
}

TEST_F(OpmlCommandLineTest, FailsWithAMessageAndExitCodeOne)
{
    // In order: a file that does not exist, a file that is no OPML, an option without its value, a
    // target folder that does not exist, and both options at once. The last two options are known
    // ones used wrongly, which still gives 1; an unknown option gives 2 in the help test.
    const QStringList cases[] = {
        {QStringLiteral("--import-opml"), dir.filePath(QStringLiteral("missing.opml"))},
        {QStringLiteral("--import-opml"), QStringLiteral(HYT_DELIVERED_DB)},
        {QStringLiteral("--import-opml")},
        {QStringLiteral("--export-opml"), dir.filePath(QStringLiteral("no/such/folder/out.opml"))},
        {QStringLiteral("--import-opml"), QStringLiteral("a.opml"), QStringLiteral("--export-opml"), QStringLiteral("b.opml")},
    };
    const int before = sourceCount();
    for (const QStringList &arguments : cases) {
        const Run failed = run(arguments);
        EXPECT_EQ(failed.exitCode, 1) << arguments.join(u' ').toStdString();
        EXPECT_FALSE(failed.err.trimmed().isEmpty()) << arguments.join(u' ').toStdString();
    }
    // Compared once after all the cases, so a partial import by any of them shows here.
    EXPECT_EQ(sourceCount(), before);
}

// A reader that runs on the same files hears of an import that added sources, so its list shows them.
TEST_F(OpmlCommandLineTest, AnImportTellsTheRunningReaderToListItsSourcesAgain)
{
    // The reader is named and built while this variable points to the folder that run() gives the
    // child; with another folder the two would not meet.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    SingleInstance reader(SingleInstance::nameFor(dir.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    // Only the instance that listens receives messages; with any other answer the list below would
    // stay empty for the wrong reason.
    ASSERT_EQ(reader.claim({}), SingleInstance::Claim::Listening);
    QList<QStringList> told;
    // Filled while run() waits, since the event loop turns there.
    QObject::connect(&reader, &SingleInstance::received, [&](const QStringList &message) { told << message; });

    const QString file = QStringLiteral(HYT_FIXTURES_DIR "/opml/nested-folders.opml");
    const Run imported = run({QStringLiteral("--import-opml"), file});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    // One message for the whole import, not one for each of the five feeds.
    EXPECT_EQ(told, QList<QStringList>{{QStringLiteral("reload")}});
    // Nothing new, nothing to tell; an export changes nothing.
    EXPECT_EQ(run({QStringLiteral("--import-opml"), file}).exitCode, 0);
    EXPECT_EQ(run({QStringLiteral("--export-opml"), dir.filePath(QStringLiteral("out.opml"))}).exitCode, 0);
    EXPECT_EQ(told.size(), 1);
}

namespace {

// Words of Latin letters that are neither an option, a value's name nor a name the program uses.
QStringList englishWords(const QString &text)
{
    // Compared with case: "rss" or "Feed" in the text would be reported.
    static const QStringList ours{QStringLiteral("hongyuetai"), QStringLiteral("RSS"), QStringLiteral("OPML"),
                                  QStringLiteral("feed")};
    QStringList found;
    // The lookbehind refuses a start after a hyphen or inside a word, so "--import-opml" gives
    // nothing, while "Usage: file" gives both words. Without Unicode properties \w is ASCII only,
    // so a Latin word right after a Chinese character is still found. Single letters are ignored.
    const QRegularExpression word(QStringLiteral("(?<![-\\w])[A-Za-z]{2,}"));
    for (auto match = word.globalMatch(text); match.hasNext();) {
        const QString w = match.next().captured();
        if (!ours.contains(w))
            found << w;
    }
    return found;
}

// The terminal columns where the descriptions of the help's entries begin
// (an entry line: two blanks, a name, two blanks or more, its text); a CJK
// character takes two.
QSet<int> descriptionColumns(const QString &help)
{
    QSet<int> columns;
    // The name ends at the first run of two blanks, so the single blank in "--import-opml <文件>"
    // stays inside it. The match ends on the first character of the description.
    const QRegularExpression entry(QStringLiteral("^  (\\S.*?\\S)  +\\S"));
    for (const QString &line : help.split(u'\n')) {
        const QRegularExpressionMatch match = entry.match(line);
        if (!match.hasMatch())
            continue;
        int width = 0;
        // Less one, the text is cut just before the description. "  --help  " is 10 characters and
        // 10 columns; "  [地址]  " is 8 characters, two of them wide, and also 10 columns. toUcs4()
        // makes a surrogate pair one character.
        for (const char32_t c : line.left(match.capturedEnd() - 1).toUcs4())
            width += c >= 0x2E80 ? 2 : 1;
        columns << width;
    }
    // One element means aligned descriptions; an empty set means no line looked like an entry,
    // which fails the caller's check for 1 as well.
    return columns;
}

} // namespace

// Help and version on standard output; anything else not understood: the usage on standard error, exit code 2.
TEST_F(OpmlCommandLineTest, HelpVersionAndAnUnknownOptionAnswerWithoutAWindow)
{
    const int before = sourceCount();
    for (const char *help : {"--help", "-h"}) {
        const Run shown = run({QLatin1String(help)});
        EXPECT_EQ(shown.exitCode, 0) << help;
        EXPECT_TRUE(shown.err.isEmpty()) << shown.err.toStdString();
        for (const char *part : {"--help", "--version", "--import-opml <文件>", "--export-opml <文件>", "[地址]"})
            EXPECT_TRUE(shown.out.contains(QString::fromUtf8(part))) << part << " not in:\n" << shown.out.toStdString();
        EXPECT_FALSE(shown.out.contains(QStringLiteral("platform"))) << "Qt's own options are not ours to list";
        EXPECT_EQ(englishWords(shown.out), QStringList()) << shown.out.toStdString();
        EXPECT_EQ(descriptionColumns(shown.out).size(), 1) << "not one column in a terminal:\n" << shown.out.toStdString();
    }
    const Run version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.trimmed(), QStringLiteral("鸿阅台 (hongyuetai) " HYT_VERSION));
    EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();

    // An unknown long option, an unknown short one beside a usable address, and one address too
    // many.
    const QStringList misuses[] = {
        {QStringLiteral("--bogus")},
        {QStringLiteral("-x"), QStringLiteral("http://127.0.0.1:9/a.xml")},
        {QStringLiteral("http://127.0.0.1:9/a.xml"), QStringLiteral("http://127.0.0.1:9/b.xml")},
    };
    for (const QStringList &arguments : misuses) {
        const Run wrong = run(arguments);
        EXPECT_EQ(wrong.exitCode, 2) << arguments.join(u' ').toStdString() << ":\n" << wrong.err.toStdString();
        EXPECT_TRUE(wrong.out.isEmpty()) << wrong.out.toStdString();
        EXPECT_TRUE(wrong.err.contains(QStringLiteral("--import-opml <文件>"))) << wrong.err.toStdString();
        EXPECT_EQ(englishWords(wrong.err), QStringList()) << wrong.err.toStdString();
    }
    // Neither the answers nor the refused command lines may touch the sources.
    EXPECT_EQ(sourceCount(), before);
}

} // namespace hyt::test
