/*
 * Turns the program's argument list into a Request and builds the help text; nothing is printed or
 * run here. Parsing and help both draw on the same Options, so the names a user reads are the
 * names the parser accepts. Parsing settles one action in a fixed order: a parser fault first,
 * then help, version, the OPML modes, quit, and last the plain address. A refused command line
 * carries its message in the request's error, and an accepted address has passed through
 * feedAddress.
 */
#include "app/CommandLine.h"

#include "store/SourceAddress.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace hyt {

namespace {

const QString kOpmlUsage = QStringLiteral("用法: hongyuetai --import-opml 文件 | --export-opml 文件");

// QGuiApplication and QApplication take these from the command line themselves.
const char *const kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style", "stylesheet", "name", "title",
};
// These take no value. In the table above, one of them would swallow the argument after it, so
// `-reverse news.xml` would lose its address.
const char *const kQtSwitches[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示此帮助并退出")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("显示版本并退出")};
    // The third argument, the value's name, is what makes the parser demand a value; help also
    // shows it, as <文件>.
    QCommandLineOption importOpml{QStringLiteral("import-opml"), QStringLiteral("把OPML文件中的RSS源加入RSS源列表"),
                                  QStringLiteral("文件")};
    QCommandLineOption exportOpml{QStringLiteral("export-opml"), QStringLiteral("把全部RSS源导出到OPML文件"),
                                  QStringLiteral("文件")};
    QCommandLineOption quit{QStringLiteral("quit"), QStringLiteral("让正在运行的鸿阅台退出，并等它退出")};
};

// `options` must outlive the parser's use.
void setUp(QCommandLineParser &parser, const Options &options)
{
    // One dash or two alike, as Qt's own options are written.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({options.help, options.version, options.importOpml, options.exportOpml, options.quit});
    // Registered only so that the parser accepts them: without this, `-platform offscreen` would
    // be refused as an unknown option, and its value would count as an address.
    for (const char *name : kQtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : kQtSwitches) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// Terminal columns: East Asian wide and fullwidth characters take two.
int displayWidth(const QString &text)
{
    int width = 0;
    // Taken as UCS-4 so that a character outside the 16-bit range, two units in a QString, is
    // measured once. "[地址]" gives 1 + 2 + 2 + 1 = 6 columns.
    for (const char32_t c : text.toUcs4()) {
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF)
            || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF)
            || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
            || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
        width += wide ? 2 : 1;
    }
    return width;
}

// What Qt's parser says in English, in the program's words.
QString errorOf(const QCommandLineParser &parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return QStringLiteral("选项缺少它的值。");
    const QString name = unknown.first();
    // The dashes follow from the name's length, not from what was typed: -foo is reported as
    // --foo, and x as -x.
    return QStringLiteral("未知的选项：%1%2").arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
}

CommandLine::Request opmlRequest(const QCommandLineParser &parser, const Options &options)
{
    CommandLine::Request request;
    const bool importing = parser.isSet(options.importOpml);
    const QCommandLineOption &option = importing ? options.importOpml : options.exportOpml;
    // The caller has seen at least one of the two options, so equal answers here mean both were
    // given. A stray address or the same option given twice is refused as well, which leaves
    // exactly one file to work on.
    if (importing == parser.isSet(options.exportOpml) || !parser.positionalArguments().isEmpty()
        || parser.values(option).size() != 1) {
        request.action = CommandLine::Action::OpmlMisused;
        request.error = kOpmlUsage;
        return request;
    }
    request.action = importing ? CommandLine::Action::ImportOpml : CommandLine::Action::ExportOpml;
    request.file = parser.value(option);
    return request;
}

} // namespace

CommandLine::Request CommandLine::parse(const QStringList &arguments, const QString &workingFolder)
{
    const Options options;
    QCommandLineParser parser;
    setUp(parser, options);
    Request request;
    // parse() only reports a fault, where the parser's process() would print it and end the
    // program. It comes before the help check, so `--help --foo` is a misuse and not a request for
    // help.
    if (!parser.parse(arguments)) {
        // A value missing after an OPML option is that mode given wrong; any other fault is a misuse.
        request.action = parser.unknownOptionNames().isEmpty() ? Action::OpmlMisused : Action::Misused;
        request.error = errorOf(parser);
        if (request.action == Action::OpmlMisused)
            request.error += u'\n' + kOpmlUsage;
        return request;
    }
    if (parser.isSet(options.help)) {
        request.action = Action::Help;
        return request;
    }
    if (parser.isSet(options.version)) {
        request.action = Action::Version;
        return request;
    }
    // Tested ahead of the general address rules, because these modes treat any positional argument
    // as their own misuse, with their own usage line and exit code.
    if (parser.isSet(options.importOpml) || parser.isSet(options.exportOpml))
        return opmlRequest(parser, options);
    const QStringList addresses = parser.positionalArguments();
    if (parser.isSet(options.quit)) {
        request.action = addresses.isEmpty() ? Action::Quit : Action::Misused;
        if (!addresses.isEmpty())
            request.error = QStringLiteral("--quit 不带地址。");
        return request;
    }
    if (addresses.size() > 1) {
        request.action = Action::Misused;
        request.error = QStringLiteral("只能给出一个地址。");
        return request;
    }
    // At most one address is left here. Without one the request keeps its defaults: the action
    // Read and an empty address.
    if (!addresses.isEmpty())
        request.address = feedAddress(addresses.first(), workingFolder);
    return request;
}

QString CommandLine::help()
{
    const Options options;
    const auto named = [](const QCommandLineOption &option) {
        QStringList names;
        for (const QString &name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        const QString value = option.valueName().isEmpty() ? QString() : QStringLiteral(" <%1>").arg(option.valueName());
        return std::pair(names.join(QStringLiteral(", ")) + value, option.description());
    };
    // The argument's entry must stay last: the loop below prints everything before it as an option
    // and gives the last one its own heading.
    const std::pair<QString, QString> entries[] = {
        named(options.help),
        named(options.version),
        named(options.importOpml),
        named(options.exportOpml),
        named(options.quit),
        {QStringLiteral("[地址]"), QStringLiteral("RSS源的地址、feed:链接或RSS文件：在RSS源窗口中填好，待按“添加”")},
    };
    // The widest name sets the column, the argument's included, so both sections line up.
    // `--import-opml <文件>` is 20 columns wide though it has only 18 characters; counting
    // characters would push its description two columns to the right.
    int column = 0;
    for (const auto &[name, text] : entries)
        column = std::max(column, displayWidth(name));
    const auto line = [column](const std::pair<QString, QString> &entry) {
        // The padding fills the name up to the column and adds a gap of two: with a column of 20,
        // `-h, --help` takes 10 and gets 12 spaces, while the widest name gets just 2.
        return QStringLiteral("  ") + entry.first + QString(column - displayWidth(entry.first) + 2, u' ') + entry.second
            + u'\n';
    };
    QString help = QStringLiteral("用法：hongyuetai [选项] [地址]\n"
                                  "鸿阅台：托盘中的RSS新闻阅读器。已在运行时，再次启动只把它的主窗口显示出来。\n\n"
                                  "选项：\n");
    const size_t argument = std::size(entries) - 1;
    for (size_t i = 0; i < argument; ++i)
        help += line(entries[i]);
    help += QStringLiteral("\n参数：\n") + line(entries[argument]);
    return help;
}

QString CommandLine::feedAddress(const QString &argument, const QString &workingFolder)
{
    // A feed: link without a scheme of its own stays bare, so that adding it tries https first.
    if (argument.startsWith(QLatin1String("feed:"), Qt::CaseInsensitive))
        return SourceAddress::ofFeedLink(argument);
    // An argument with a real scheme is returned untouched, and so is `localhost:8080/rss`, whose
    // host reads as a scheme. The feed: test has to come before this one, which would otherwise
    // return such links unchanged.
    const QUrl url(argument);
    // A scheme of one letter is a Windows drive.
    if (url.scheme().size() > 1 || QDir::isAbsolutePath(argument))
        return argument;
    const QString path = QDir(workingFolder).absoluteFilePath(argument);
    // Only a file that exists turns the argument into a path: from /home/u, `../a.xml` becomes
    // /home/a.xml if that file is there, while `example.com/rss` normally matches no file and
    // stays an address. The path is made absolute because the address may be handed to a reader
    // already running, whose current folder can be another one.
    return QFileInfo(path).isFile() ? QDir::cleanPath(path) : argument;
}

} // namespace hyt
