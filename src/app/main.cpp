#include "app/Application.h"
#include "app/DesktopPlatform.h"
#include "app/OpmlCommand.h"
#include "app/TerminationWatcher.h"
#include "mainwindow/ProgramIcons.h"

#include <QApplication>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The exit code, once every window, the worker and the database are closed.
// On Windows the process ends right there: unloading libstdc++ afterwards
// was seen to wait for ever (under Wine) on a lock that a thread ended by
// ExitProcess still held, leaving a reader without windows running.
int endProcess(int code)
{
    std::fflush(nullptr);
#ifdef Q_OS_WIN
    TerminateProcess(GetCurrentProcess(), UINT(code));
#endif
    return code;
}

int runReader(int argc, char **argv)
{
#ifdef Q_OS_UNIX
    // The web engine's sandbox refuses to run as root; ordinary users keep it.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("hongyuetai"));
    // The program lives in the tray: hiding its last window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(hyt::ProgramIcons::programIcon());

    hyt::DesktopPlatform desktop;
    hyt::Application reader(desktop.pieces());
    QObject::connect(&reader, &hyt::Application::ended, &app, &QCoreApplication::quit);
    // A signal or the session's end leaves the same orderly way as the tray's exit.
    hyt::TerminationWatcher termination;
    QObject::connect(&termination, &hyt::TerminationWatcher::terminationRequested, &reader, &hyt::Application::Exit);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &reader, &hyt::Application::Exit);
    reader.start();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // Scripts move feed lists without a desktop: no window, no tray.
    if (hyt::OpmlCommand::asked(argc, argv))
        return endProcess(hyt::OpmlCommand::run(argc, argv));
    return endProcess(runReader(argc, argv));
}
