/*
 * Checks how CommandLine::parse turns an argument list into a request, and how CommandLine::help
 * lays out its text, without starting an application. The two parsing tests are tables: each row
 * is parsed on its own, and a failed expectation names its arguments and lets the remaining rows
 * run. The last test splits the help into lines and compares positions within them.
 */
#include "app/CommandLine.h"

#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace hyt::test {
namespace {

// What a browser or a file manager hands over becomes what the sources window can read.
TEST(CommandLineTest, AnAddressArgumentBecomesTheAddressItStandsFor)
{
    // This folder is passed to parse as the base for relative names. Opening the file for writing
    // creates it, and it has to exist: a relative name that matches nothing, such as
    // example.org/rss, is expected back unchanged.
    QTemporaryDir folder;
    QFile feed(folder.filePath(QStringLiteral("本地.xml")));
    ASSERT_TRUE(feed.open(QIODevice::WriteOnly));
    const struct {
        QString argument;
        QString address;
    } cases[] = {
        {QStringLiteral("feed://example.org/rss.xml"), QStringLiteral("http://example.org/rss.xml")},
        {QStringLiteral("feed://localhost:8080/rss"), QStringLiteral("http://localhost:8080/rss")},
        {QStringLiteral("FEED:https://example.org/a?b=1&c=2"), QStringLiteral("https://example.org/a?b=1&c=2")},
        {QStringLiteral("feed://https://example.org/rss"), QStringLiteral("https://example.org/rss")},
        {QStringLiteral("feed:feed://example.org/rss"), QStringLiteral("http://example.org/rss")},
        // No scheme of its own: bare, so that adding it tries https first.
        {QStringLiteral("feed:example.org/rss"), QStringLiteral("example.org/rss")},
        {QStringLiteral("https://example.org/新闻.xml"), QStringLiteral("https://example.org/新闻.xml")},
        {QStringLiteral("file:///tmp/a.xml"), QStringLiteral("file:///tmp/a.xml")},
        {QStringLiteral("本地.xml"), folder.filePath(QStringLiteral("本地.xml"))},
        {QStringLiteral("./本地.xml"), folder.filePath(QStringLiteral("本地.xml"))},
        {QStringLiteral("/srv/feeds/a.xml"), QStringLiteral("/srv/feeds/a.xml")},
        // Nothing there to make absolute: left as typed.
        {QStringLiteral("example.org/rss"), QStringLiteral("example.org/rss")},
    };
    for (const auto &c : cases) {
        // The program's name comes first, as in argv, so the argument under test is the second
        // entry.
        const CommandLine::Request request =
            CommandLine::parse({QStringLiteral("hongyuetai"), c.argument}, folder.path());
        EXPECT_EQ(request.action, CommandLine::Action::Read) << c.argument.toStdString();
        EXPECT_EQ(request.address, c.address) << c.argument.toStdString();
    }
}

// Qt's own options reach the application object, not the usage error; a session's restart among them.
TEST(CommandLineTest, ActionsOfTheCommandLine)
{
    using Action = CommandLine::Action;
    // A missing or surplus file after an OPML option has its own action, OpmlMisused; unknown
    // options, two addresses, or --quit with an address give the general Misused.
    const struct {
        QStringList arguments;
        Action action;
    } cases[] = {
        {{}, Action::Read},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen")}, Action::Read},
        {{QStringLiteral("-session"), QStringLiteral("10abc"), QStringLiteral("-reverse")}, Action::Read},
        {{QStringLiteral("--help")}, Action::Help},
        {{QStringLiteral("-h")}, Action::Help},
        {{QStringLiteral("--version")}, Action::Version},
        {{QStringLiteral("--import-opml=a.opml")}, Action::ImportOpml},
        {{QStringLiteral("--export-opml"), QStringLiteral("b.opml")}, Action::ExportOpml},
        {{QStringLiteral("--import-opml")}, Action::OpmlMisused},
        {{QStringLiteral("--export-opml"), QStringLiteral("b.opml"), QStringLiteral("extra")}, Action::OpmlMisused},
        {{QStringLiteral("--bogus")}, Action::Misused},
        {{QStringLiteral("-x")}, Action::Misused},
        {{QStringLiteral("a.xml"), QStringLiteral("b.xml")}, Action::Misused},
        {{QStringLiteral("--quit")}, Action::Quit},
        {{QStringLiteral("-quit"), QStringLiteral("-platform"), QStringLiteral("offscreen")}, Action::Quit},
        {{QStringLiteral("--quit"), QStringLiteral("a.xml")}, Action::Misused},
    };
    for (const auto &c : cases) {
        // The first row adds nothing, so parse sees only the program's name. The folder can stay
        // empty because the address isn't checked here.
        const CommandLine::Request request = CommandLine::parse(QStringList{QStringLiteral("hongyuetai")} + c.arguments, {});
        EXPECT_EQ(int(request.action), int(c.action)) << c.arguments.join(u' ').toStdString();
    }
}

// Every option is in the help, its text in the column of the others, the argument last.
TEST(CommandLineTest, TheHelpListsQuitInTheOptionsColumn)
{
    const QStringList lines = CommandLine::help().split(u'\n');
    // The first line that begins with `start` decides; if `text` is not on it, indexOf gives -1.
    const auto columnOf = [&](const QString &start, const QString &text) {
        for (const QString &line : lines) {
            if (line.startsWith(start))
                return line.indexOf(text);
        }
        // Typed to match indexOf, since all returns of a lambda without a declared return type
        // must deduce the same one.
        return qsizetype(-1);
    };
    const qsizetype quit = columnOf(QStringLiteral("  --quit "), QStringLiteral("让正在运行的鸿阅台退出，并等它退出"));
    // Without this, two failed searches would both give -1 and pass the comparison below.
    ASSERT_GT(quit, 0) << CommandLine::help().toStdString();
    EXPECT_EQ(quit, columnOf(QStringLiteral("  -h, --help "), QStringLiteral("显示此帮助并退出")));
    ASSERT_GE(lines.size(), 2);
    // The help ends in a newline, so split leaves an empty last entry: "a\nb\n" gives three, and
    // the last written line is at size - 2.
    EXPECT_TRUE(lines.at(lines.size() - 2).startsWith(QStringLiteral("  [地址]"))) << CommandLine::help().toStdString();
}

} // namespace
} // namespace hyt::test
