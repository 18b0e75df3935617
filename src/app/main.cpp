#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/ConsoleDevice.h"
#include "app/ConsoleCommand.h"
#include "app/DesktopPlatform.h"
#include "app/QtCatalogue.h"
#include "app/ReaderMessage.h"
#include "app/SingleInstance.h"
#include "app/TerminationWatcher.h"
#include "feeds/UpdateCycle.h"
#include "mainwindow/ProgramIcons.h"
#include "platform/ProcessEnd.h"
#include "platform/QtMessageBoxes.h"
#include "platform/SoftwareRendering.h"
#include "store/StoreLocation.h"

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <cstdio>
#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Read before any application object exists: only the reader needs a desktop.
bool startsReader(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return hyt::CommandLine::parse(arguments, QDir::currentPath()).action == hyt::CommandLine::Action::Read;
}

QStringList messageFor(const hyt::CommandLine::Request &request)
{
    if (request.address.isEmpty())
        return {hyt::ReaderMessage::kShowMainWindow};
    return {hyt::ReaderMessage::kOfferSource, request.address};
}

// Why a start that another user's file or program stands in the way of does not run.
QString refusal(hyt::SingleInstance::Claim claim, const QString &path)
{
    switch (claim) {
    case hyt::SingleInstance::Claim::NoPrivateFolder:
        return QStringLiteral("鸿阅台没有启动：找不到只有你能进入的文件夹来放它的套接字。");
    case hyt::SingleInstance::Claim::ForeignLock:
        return QStringLiteral("鸿阅台没有启动：锁文件“%1”属于别的用户。").arg(QDir::toNativeSeparators(path));
    case hyt::SingleInstance::Claim::ForeignListener:
        return QStringLiteral("鸿阅台没有启动：在“%1”上应答的是别的用户的程序，什么也没有交给它。")
            .arg(QDir::toNativeSeparators(path));
    default:
        return {};
    }
}

// Said on standard error, and in a box where there is a desktop to show it on.
void refuse(const QString &text)
{
    hyt::ConsoleDevice::write(stderr, text + u'\n');
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        hyt::QtMessageBoxes().inform(nullptr, text);
}

// When a reader already runs on these files it takes this start's command line,
// and this start ends with the code given.
std::optional<int> handOver(hyt::SingleInstance &instance, const hyt::CommandLine::Request &request)
{
    const hyt::SingleInstance::Claim claim = instance.claim(messageFor(request));
    switch (claim) {
    case hyt::SingleInstance::Claim::HandedOver:
        return 0;
    case hyt::SingleInstance::Claim::Unanswered:
        hyt::ConsoleDevice::write(stderr, QStringLiteral("鸿阅台已在运行，但没有应答。\n"));
        return 1;
    case hyt::SingleInstance::Claim::NoPrivateFolder:
    case hyt::SingleInstance::Claim::ForeignLock:
    case hyt::SingleInstance::Claim::ForeignListener:
        refuse(refusal(claim, instance.refusedPath()));
        return 1;
    case hyt::SingleInstance::Claim::Listening:
    case hyt::SingleInstance::Claim::Unavailable:
        break;
    }
    // The reader runs here, with the socket or (it could not be made) without, its lock held.
    return std::nullopt;
}

// The wait (milliseconds) the environment variable `name` gives, when it is
// shorter than `longest`: the environment never makes a wait longer.
std::optional<int> shorterWaitForTests(const char *name, int longest)
{
    bool ok = false;
    const int wait = qEnvironmentVariableIntValue(name, &ok);
    if (ok && wait >= 0 && wait < longest)
        return wait;
    return std::nullopt;
}

// Tests of the whole program need not sit through the cycle's waits:
// HYT_FIRST_PASS_DELAY_MS (before the first pass) and HYT_PASS_INTERVAL_MS
// (from one pass to the next) can only make them shorter.
void shortenCycleForTests(hyt::UpdateCycle &cycle)
{
    using hyt::UpdateCycle;
    if (const std::optional<int> delay = shorterWaitForTests("HYT_FIRST_PASS_DELAY_MS", UpdateCycle::kFirstPassDelay))
        cycle.Timer3().setInterval(*delay);
    // A pass comes on every (kTicksPerPass - 1)th tick of Timer2.
    constexpr int ticks = UpdateCycle::kTicksPerPass - 1;
    if (const std::optional<int> interval = shorterWaitForTests("HYT_PASS_INTERVAL_MS", UpdateCycle::kCycleInterval * ticks))
        cycle.Timer2().setInterval(std::max(1, *interval / ticks));
}

int runReader(int argc, char **argv)
{
#ifdef Q_OS_UNIX
    // The web engine's sandbox refuses to run as root; ordinary users keep it.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    hyt::SoftwareRendering::chooseBeforeApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("hongyuetai"));
    // The program lives in the tray: hiding its last window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationVersion(QStringLiteral(HYT_VERSION));
    hyt::QtCatalogue::install(QCoreApplication::applicationDirPath());

    const hyt::CommandLine::Request request = hyt::CommandLine::parse(QCoreApplication::arguments(), QDir::currentPath());
    hyt::SingleInstance instance(hyt::SingleInstance::nameFor(hyt::StoreLocation::forThisProgram().folder()));
    if (const std::optional<int> code = handOver(instance, request))
        return *code;

    QApplication::setWindowIcon(hyt::ProgramIcons::programIcon());
    hyt::DesktopPlatform desktop;
    hyt::Application reader(desktop.pieces());
    QObject::connect(&instance, &hyt::SingleInstance::received, &reader, &hyt::Application::receive);
    // The reader has closed its own windows: exit(), not quit(), which closes
    // every window once more and crashes on windows the platform never made
    // (Windows without a display, a message box open).
    QObject::connect(&reader, &hyt::Application::ended, &app, [] { QCoreApplication::exit(0); });
    // A signal or the session's end leaves the same orderly way as the tray's exit.
    hyt::TerminationWatcher termination;
    QObject::connect(&termination, &hyt::TerminationWatcher::terminationRequested, &reader, &hyt::Application::Exit);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &reader, &hyt::Application::Exit);
    // The system may end the process as soon as these return (Windows at
    // WM_QUERYENDSESSION and WM_ENDSESSION, before the event loop could close anything).
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &reader, &hyt::Application::mergeStoreLog,
                     Qt::DirectConnection);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &reader, &hyt::Application::closeStore,
                     Qt::DirectConnection);
    shortenCycleForTests(reader.state().cycle());
    reader.start();
    if (!request.address.isEmpty())
        reader.receive(messageFor(request));
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // Help, version and the scripts' OPML modes run without a desktop: no window, no tray, no web engine.
    if (!startsReader(argc, argv))
        return hyt::ProcessEnd::now(hyt::ConsoleCommand::run(argc, argv));
    return hyt::ProcessEnd::now(runReader(argc, argv));
}
