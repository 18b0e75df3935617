#include "app/Application.h"
#include "app/DesktopPlatform.h"
#include "app/OpmlCommand.h"
#include "app/TerminationWatcher.h"
#include "mainwindow/ProgramIcons.h"
#include "platform/ProcessEnd.h"

#include <QApplication>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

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
        return hyt::ProcessEnd::now(hyt::OpmlCommand::run(argc, argv));
    return hyt::ProcessEnd::now(runReader(argc, argv));
}
