#include "app/OpmlCommand.h"

#include "feeds/OpmlTransfer.h"
#include "store/StoreLocation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace hyt {

namespace {

// A windowed Windows program starts without a console: it writes to the one
// of the script that ran it, unless its output already goes somewhere.
void useCallersConsole()
{
#ifdef Q_OS_WIN
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if ((output == nullptr || GetFileType(output) == FILE_TYPE_UNKNOWN) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
}

const char *const kImport = "--import-opml";
const char *const kExport = "--export-opml";

bool isOption(const char *argument, const char *option)
{
    const std::size_t length = std::strlen(option);
    return std::strncmp(argument, option, length) == 0 && (argument[length] == '\0' || argument[length] == '=');
}

} // namespace

bool OpmlCommand::asked(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (isOption(argv[i], kImport) || isOption(argv[i], kExport))
            return true;
    }
    return false;
}

int OpmlCommand::run(int argc, char **argv)
{
    useCallersConsole();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // A console shows the system's code page, not necessarily UTF-8.
    out.setEncoding(QStringConverter::System);
    err.setEncoding(QStringConverter::System);

    QCommandLineParser parser;
    const QCommandLineOption importOption(QStringLiteral("import-opml"), QStringLiteral("导入OPML文件"), QStringLiteral("FILE"));
    const QCommandLineOption exportOption(QStringLiteral("export-opml"), QStringLiteral("导出OPML文件"), QStringLiteral("FILE"));
    parser.addOption(importOption);
    parser.addOption(exportOption);
    if (!parser.parse(QCoreApplication::arguments())) {
        err << parser.errorText() << Qt::endl;
        return 1;
    }
    const bool importing = parser.isSet(importOption);
    if (importing == parser.isSet(exportOption) || !parser.positionalArguments().isEmpty()
        || parser.values(importing ? importOption : exportOption).size() != 1) {
        err << QStringLiteral("用法: hongyuetai --import-opml 文件 | --export-opml 文件") << Qt::endl;
        return 1;
    }
    const QString file = parser.value(importing ? importOption : exportOption);
    // The same files the window would use, copied in on a first start alike.
    const StoreLocation location = StoreLocation::forThisProgram();
    location.provide();
    const QString database = location.databasePath();
    const OpmlTransfer::Outcome outcome =
        importing ? OpmlTransfer::importFile(database, file) : OpmlTransfer::exportFile(database, file);
    const QString report = importing ? OpmlTransfer::importReport(outcome) : OpmlTransfer::exportReport(outcome);
    (outcome.ok ? out : err) << report << Qt::endl;
    if (!outcome.ok)
        return 1;
    return 0;
}

} // namespace hyt
