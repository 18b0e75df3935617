/*
 * Runs one windowless command from start to exit code: it readies the console, parses the
 * arguments, and then prints, hands over to OpmlCommand or asks the running reader to quit.
 * Results go to standard output and complaints to standard error, both as UTF-8 text through a
 * ConsoleDevice.
 */
#include "app/ConsoleCommand.h"

#include "app/CommandLine.h"
#include "app/ConsoleDevice.h"
#include "app/OpmlCommand.h"
#include "app/ReaderMessage.h"
#include "app/SingleInstance.h"
#include "store/StoreLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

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
    // A pipe or a file has a known type, so redirected output is kept. AttachConsole fails when
    // the parent has no console, and the streams then stay as they were.
    if ((output == nullptr || GetFileType(output) == FILE_TYPE_UNKNOWN) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
}

// Long enough for a pass to be cut short and the database closed.
constexpr std::chrono::milliseconds kQuitWait{10000};

int quitReader(QTextStream &err)
{
    // The name comes from the data folder, so the request reaches the reader that works on the
    // same files.
    const QString name = SingleInstance::nameFor(StoreLocation::forThisProgram().folder());
    if (SingleInstance::send(name, {ReaderMessage::kQuit}, kQuitWait) == SingleInstance::Delivery::ForeignListener) {
        err << QStringLiteral("在“%1”上应答的是别的用户的程序。").arg(QDir::toNativeSeparators(name)) << Qt::endl;
        return 1;
    }
    // Every delivery result except a foreign listener leads here; this wait alone decides between
    // 0 and 1.
    if (SingleInstance::waitForEnd(name, kQuitWait))
        return 0;
    err << QStringLiteral("鸿阅台在 %1 秒内没有退出。").arg(kQuitWait.count() / 1000) << Qt::endl;
    return 1;
}

} // namespace

int ConsoleCommand::run(int argc, char **argv)
{
    // Has to come before anything is written, since it may reopen stdout and stderr.
    useCallersConsole();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hongyuetai"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HYT_VERSION));
    // The devices are declared before the streams and so outlive them: a QTextStream flushes into
    // its device when destroyed.
    ConsoleDevice outDevice(stdout);
    ConsoleDevice errDevice(stderr);
    QTextStream out(&outDevice);
    QTextStream err(&errDevice);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    const CommandLine::Request request = CommandLine::parse(QCoreApplication::arguments(), QDir::currentPath());
    switch (request.action) {
    case CommandLine::Action::Help:
        out << CommandLine::help() << Qt::flush;
        return 0;
    case CommandLine::Action::Version:
        out << QStringLiteral("鸿阅台 (hongyuetai) %1").arg(QCoreApplication::applicationVersion()) << Qt::endl;
        return 0;
    case CommandLine::Action::ImportOpml:
    case CommandLine::Action::ExportOpml:
        return OpmlCommand::run(request, out, err);
    case CommandLine::Action::Quit:
        return quitReader(err);
    case CommandLine::Action::OpmlMisused:
        err << request.error << Qt::endl;
        return 1;
    case CommandLine::Action::Misused:
    // Read is no console command, so it ends like a misuse, with the usage and code 2.
    case CommandLine::Action::Read:
        break;
    }
    err << request.error << u'\n' << CommandLine::help() << Qt::flush;
    return 2;
}

} // namespace hyt
