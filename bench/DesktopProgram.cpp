/*
 * Sets up a folder holding the program's binary, its ini and its database, runs the binary there
 * as a child process and drives it from outside. The constructor prepares the files and one
 * environment, which the program, xdotool and later command-line runs all share. The database can
 * be filled between construction and start(), which launches the child and records its main
 * window. Window lookups and CPU readings then go by the child's process id.
 */
#include "DesktopProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <unistd.h>

namespace hyt::bench {

namespace {

// Refuses at once: the banner shows the program's own page of links.
const QByteArray kClosedPort = "http://127.0.0.1:9/";

} // namespace

DesktopProgram::DesktopProgram(const QProcessEnvironment &desktop)
    : m_environment(desktop)
    , m_windows(desktop.value(QStringLiteral("DISPLAY")))
{
    const QString home = m_home.path();
    QDir().mkpath(home + QStringLiteral("/.config/autostart"));
    QDir().mkpath(home + QStringLiteral("/runtime"));
    // The XDG base directory specification wants the runtime directory open to its owner alone.
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_environment.insert(QStringLiteral("HOME"), home);
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));

    const QString executable = folder() + QStringLiteral("/hongyuetai");
    // The binary is copied so that it lies in the same folder as the database and the ini.
    QFile::copy(QStringLiteral(HYT_EXECUTABLE), executable);
    // Already set to start with the session: the program asks nothing.
    QFile entry(home + QStringLiteral("/.config/autostart/hongyuetai.desktop"));
    if (entry.open(QIODevice::WriteOnly))
        entry.write("[Desktop Entry]\nType=Application\nName=hongyuetai\nExec=" + executable.toUtf8() + '\n');
    QFile ini(folder() + QStringLiteral("/hongyuetai.ini"));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[addresses]\nbanner=" + kClosedPort + "banner.html\npromotionList=" + kClosedPort
                  + "promotions.txt\nkeywordFeed=" + kClosedPort + "search\n");
    // The main window is shown at start.
    m_database.exec(QStringLiteral("update csb set cs = 0 where csm = 'yc'"));
}

// The child is ended here, before the members are destroyed, so it is not left running while its
// database and home folders are removed. It gets 10 seconds to leave after terminate(), then it is
// killed.
DesktopProgram::~DesktopProgram()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString DesktopProgram::folder() const
{
    return QFileInfo(m_database.path()).absolutePath();
}

// Gives 0 when the stat file can't be read or is too short, for example once the process is gone.
double DesktopProgram::cpuMs() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid()));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // After the command's closing parenthesis: utime and stime are the 12th and 13th fields.
    const QByteArray text = stat.readAll();
    // The command name may itself hold spaces or parentheses, so the split starts after the last
    // one. Skipping ") " makes the state letter field 0, which puts utime at index 11 and stime at
    // 12.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    // The kernel counts in clock ticks: at 100 ticks a second, 250 ticks are 2500 ms.
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

bool DesktopProgram::start()
{
    m_process.setProcessEnvironment(m_environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Standard output is dropped so that it can't mix with the benchmark's own report there;
    // errors still come through.
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(folder() + QStringLiteral("/hongyuetai"), {});
    if (!m_process.waitForStarted(10000))
        return false;
    // Waits up to the default 30 seconds; on a timeout the stored window is 0 and start() reports
    // failure.
    m_mainWindow = waitForWindow(QStringLiteral("鸿阅台"));
    return m_mainWindow != 0;
}

std::uint32_t DesktopProgram::waitForWindow(const QString &title, int timeoutMs)
{
    return m_windows.waitFor(pid(), title, timeoutMs);
}

bool DesktopProgram::xdotool(const QStringList &arguments, int timeoutMs, QString *output)
{
    QProcess tool;
    // Titles are matched as UTF-8.
    QProcessEnvironment environment = m_environment;
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    // This is also false when xdotool could not be started at all. In either case `output` is left
    // untouched.
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(5000);
        return false;
    }
    // Filled even when xdotool exits with an error, so the return value has to be checked as well.
    if (output)
        *output = QString::fromLocal8Bit(tool.readAllStandardOutput());
    const bool ok = tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (!ok)
        std::fprintf(stderr, "xdotool %s: %s\n", qPrintable(arguments.join(u' ')), tool.readAllStandardError().constData());
    return ok;
}

// Starts a second, separate process with the same home and folder as the running one, and blocks
// until it exits. m_process and the recorded main window don't change.
bool DesktopProgram::runCommand(const QStringList &arguments, int timeoutMs)
{
    QProcess command;
    command.setProcessEnvironment(m_environment);
    command.setStandardOutputFile(QProcess::nullDevice());
    command.setStandardErrorFile(QProcess::nullDevice());
    command.start(folder() + QStringLiteral("/hongyuetai"), arguments);
    if (!command.waitForFinished(timeoutMs)) {
        command.kill();
        command.waitForFinished(5000);
        return false;
    }
    // The exit code means nothing after a crash, so the exit status is tested first.
    return command.exitStatus() == QProcess::NormalExit && command.exitCode() == 0;
}

} // namespace hyt::bench
