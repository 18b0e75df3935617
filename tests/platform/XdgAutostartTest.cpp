/*
 * Checks XdgAutostart against real files in a temporary folder: one desktop entry per name, whose
 * Exec line carries the stored data. Some tests go through write() and read() and compare the
 * data, others read or plant the file's text directly, so that both directions are also checked
 * apart from each other. The rest fix the difference between Missing, where nothing is there to
 * start, and Failed, where the entry, folder or name cannot be used.
 */
#include "platform/XdgAutostart.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace hyt::test {
namespace {

using Status = Autostart::Status;

// Each test gets its own temporary folder. The config/autostart part below it does not exist at
// first, so write() has to create it, and a test can put something else in its way.
class XdgAutostartTest : public ::testing::Test {
protected:
    QString folder() const { return dir.path() + QStringLiteral("/config/autostart"); }
    QString entryFile() const { return folder() + QStringLiteral("/hyt.desktop"); }

    // Plants an entry without going through write(), so that read() meets text the class itself
    // would not produce. The file is flushed and closed when the local QFile goes out of scope.
    void writeEntry(const QByteArray &text) const
    {
        ASSERT_TRUE(QDir().mkpath(folder()));
        QFile file(entryFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // An entry that cannot be opened gives an empty string, which then fails the comparisons of
    // the caller.
    QString entryText() const
    {
        QFile file(entryFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir dir;
    // The initialiser calls folder(), which reads dir, so dir has to stay declared above this
    // member.
    XdgAutostart autostart{folder()};
};

TEST_F(XdgAutostartTest, ReadsBackExactlyWhatWasWritten)
{
    // Each text strains one part of the quoting: outer blanks, backslashes, quotes, shell
    // characters, percent signs, control characters that would break the line, and text that looks
    // like an escape or a group header. The empty string has to come back as Present with empty
    // data, not as Missing.
    const QStringList datas = {
        QStringLiteral("/opt/hyt/hongyuetai"),
        QStringLiteral("/home/用户/我的 程序/鸿阅台"),
        QStringLiteral(" /leading and trailing blanks "),
        QStringLiteral("/a\\b\\\\c/back\\"),
        QStringLiteral("/q\"uo'tes\"/x"),
        QStringLiteral("/$HOME/`id`/$(id)"),
        QStringLiteral("/100%/%U %% %%%/x"),
        QStringLiteral("/tab\there/new\nline/cr\r/x"),
        QStringLiteral("/a=b;c#d&e|f<g>h~i*j?k/x"),
        QStringLiteral("/\\s\\n/x"),
        QStringLiteral("[Desktop Entry]"),
        QString(),
    };
    // All rounds use the same name, so each write also has to replace the longer or shorter entry
    // of the round before.
    for (const QString &data : datas) {
        ASSERT_TRUE(autostart.write(QStringLiteral("hyt"), data)) << data.toStdString();
        const Autostart::Reading reading = autostart.read(QStringLiteral("hyt"));
        EXPECT_EQ(reading.status, Status::Present) << data.toStdString();
        EXPECT_EQ(reading.data, data);
    }
}

TEST_F(XdgAutostartTest, WritesAnAutostartingDesktopEntry)
{
    ASSERT_TRUE(autostart.write(QStringLiteral("hyt"), QStringLiteral("/opt/鸿阅 台/hyt")));

    // Empty lines are dropped, which leaves the group header as the first line whatever blank
    // lines surround it.
    const QStringList lines = entryText().split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), QStringLiteral("[Desktop Entry]"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Type=Application")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Name=鸿阅台")));
    // The path holds a blank, so it must be quoted to stay one argument of the command.
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=\"/opt/鸿阅 台/hyt\"")));
    EXPECT_TRUE(lines.contains(QStringLiteral("X-GNOME-Autostart-enabled=true")));
}

TEST_F(XdgAutostartTest, WriteReplacesAndRemoveDeletes)
{
    ASSERT_TRUE(autostart.write(QStringLiteral("hyt"), QStringLiteral("/old/hyt")));
    ASSERT_TRUE(autostart.write(QStringLiteral("hyt"), QStringLiteral("/new/hyt")));
    EXPECT_EQ(autostart.read(QStringLiteral("hyt")).data, QStringLiteral("/new/hyt"));
    // The second write replaced the file and left no other visible one beside it.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("hyt.desktop")});

    EXPECT_TRUE(autostart.remove(QStringLiteral("hyt")));
    EXPECT_FALSE(QFile::exists(entryFile()));
    EXPECT_EQ(autostart.read(QStringLiteral("hyt")).status, Status::Missing);
    // Removing what is already gone counts as success, so callers need not ask first.
    EXPECT_TRUE(autostart.remove(QStringLiteral("hyt")));
}

TEST_F(XdgAutostartTest, MissingWhenNothingIsThereYet)
{
    EXPECT_EQ(autostart.read(QStringLiteral("hyt")).status, Status::Missing);
    EXPECT_TRUE(autostart.remove(QStringLiteral("hyt")));
    // Neither read() nor remove() may create the folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(XdgAutostartTest, FailsWhenAFolderIsInTheWayOfTheEntry)
{
    // mkpath() makes a folder named hyt.desktop here, exactly where the entry file would go.
    ASSERT_TRUE(QDir().mkpath(entryFile()));

    EXPECT_EQ(autostart.read(QStringLiteral("hyt")).status, Status::Failed);
    EXPECT_FALSE(autostart.write(QStringLiteral("hyt"), QStringLiteral("/opt/hyt")));
    EXPECT_FALSE(autostart.remove(QStringLiteral("hyt")));
    // A refused remove() leaves the folder standing.
    EXPECT_TRUE(QFileInfo(entryFile()).isDir());
}

TEST_F(XdgAutostartTest, FailsWhenAFileIsInTheWayOfTheFolder)
{
    // A plain file named config means that config/autostart can neither exist nor be created. That
    // is Failed and not Missing, although no entry is there either.
    QFile blocker(dir.path() + QStringLiteral("/config"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_EQ(autostart.read(QStringLiteral("hyt")).status, Status::Failed);
    EXPECT_FALSE(autostart.write(QStringLiteral("hyt"), QStringLiteral("/opt/hyt")));
}

TEST_F(XdgAutostartTest, FailsOnUnusableFoldersAndNames)
{
    // A relative folder would depend on the working directory, so it is refused for reading and
    // writing alike.
    XdgAutostart relative(QStringLiteral("relative/autostart"));
    EXPECT_EQ(relative.read(QStringLiteral("hyt")).status, Status::Failed);
    EXPECT_FALSE(relative.write(QStringLiteral("hyt"), QStringLiteral("/opt/hyt")));

    // A name becomes a file name, so an empty one and those with a path separator are refused by
    // all three calls.
    for (const QString &name : {QString(), QStringLiteral("../escaped"), QStringLiteral("a/b")}) {
        EXPECT_EQ(autostart.read(name).status, Status::Failed) << name.toStdString();
        EXPECT_FALSE(autostart.write(name, QStringLiteral("/opt/hyt"))) << name.toStdString();
        EXPECT_FALSE(autostart.remove(name)) << name.toStdString();
    }
    // From config/autostart, the name ../escaped would have landed in this place.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/config/escaped.desktop")));
}

TEST_F(XdgAutostartTest, DefaultsToTheUsersAutostartFolder)
{
    // Only the ending is compared, as the part before it depends on the environment of the user
    // running the test.
    EXPECT_TRUE(XdgAutostart().folder().endsWith(QStringLiteral("/autostart")));
}

TEST_F(XdgAutostartTest, ReadsHandWrittenEntries)
{
    const struct {
        // The quoted case passes two levels of escaping. Four backslashes become two as a string
        // value and then one inside the quotes; two backslashes before a quote or a dollar sign
        // become one, which then only protects that character. The doubled percent sign becomes a
        // single one.
        const char *text;
        // Hidden=true makes an entry count as Missing even with a valid Exec, while an absent or
        // empty Exec, an open quote or a lacking Desktop Entry group is Failed.
        Status status;
        const char *data;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n", Status::Present, "/usr/bin/other"},
        {"[Desktop Entry]\r\nExec = /usr/bin/other \r\n", Status::Present, "/usr/bin/other"},
        {R"([Desktop Entry]
Exec="/opt/my apps/a\\\\b\\"c\\$d%%e"
)", Status::Present, R"(/opt/my apps/a\b"c$d%e)"},
        {"[Desktop Entry]\nExec=/opt/\xe9\xb8\xbf\xe9\x98\x85\xe5\x8f\xb0/hyt\n", Status::Present,
         "/opt/\xe9\xb8\xbf\xe9\x98\x85\xe5\x8f\xb0/hyt"},
        {"# Exec=/commented\n[Desktop Action x]\nExec=/action\n[Desktop Entry]\n# Exec=/comment\nExec=/entry\n",
         Status::Present, "/entry"},
        // A command with arguments never equals a lone program path.
        {"[Desktop Entry]\nExec=/opt/a b\n", Status::Present, R"("/opt/a" "b")"},
        {"[Desktop Entry]\nExec=/opt/hyt %U\n", Status::Present, R"("/opt/hyt" "%U")"},
        {"[Desktop Entry]\nExec=/opt/hyt\nHidden=true\n", Status::Missing, ""},
        {"[Desktop Entry]\nExec=/opt/hyt\nHidden=false\n", Status::Present, "/opt/hyt"},
        {"[Desktop Entry]\nType=Application\n", Status::Failed, ""},
        {"[Desktop Entry]\nExec=\n", Status::Failed, ""},
        {"[Desktop Entry]\nExec=\"/opt/open quote\n", Status::Failed, ""},
        {"[Other]\nExec=/opt/hyt\n", Status::Failed, ""},
        {"", Status::Failed, ""},
    };
    for (const auto &c : cases) {
        writeEntry(c.text);
        const Autostart::Reading reading = autostart.read(QStringLiteral("hyt"));
        EXPECT_EQ(reading.status, c.status) << c.text;
        // For the other states the table holds only an empty filler, so the data is not compared.
        if (c.status == Status::Present) {
            EXPECT_EQ(reading.data, QString::fromUtf8(c.data)) << c.text;
        }
    }
}

} // namespace
} // namespace hyt::test
