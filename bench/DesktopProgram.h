#pragma once

#include "BenchDatabase.h"
#include "DesktopWindows.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>

namespace hyt::bench {

// The program's own binary in a folder of its own, beside a copy of the
// delivered database the caller fills (database()), started on a desktop with
// a private home: no autostart question, every address of the ini on a closed
// loopback port, so nothing reaches the network. Windows are found and driven
// from outside with xdotool, as a user's input arrives.
class DesktopProgram {
public:
    explicit DesktopProgram(const QProcessEnvironment &desktop);
    ~DesktopProgram();

    BenchDatabase &database() { return m_database; }
    // The program's folder, for files it is given.
    QString folder() const;

    // Starts the program and waits for its main window; false when it did not come.
    bool start();
    qint64 pid() const { return m_process.processId(); }
    std::uint32_t mainWindow() const { return m_mainWindow; }
    DesktopWindows &windows() { return m_windows; }
    // The CPU time the program has spent, all its threads, in ms.
    double cpuMs() const;
    // The shown top-level window of the program with this title, waiting up
    // to `timeoutMs` for it; 0 when none came.
    std::uint32_t waitForWindow(const QString &title, int timeoutMs = 30000);
    // Runs xdotool with these arguments; false when it failed or took over `timeoutMs`.
    bool xdotool(const QStringList &arguments, int timeoutMs = 30000, QString *output = nullptr);
    // Runs the program's own binary again with these arguments, as a user's command line would.
    bool runCommand(const QStringList &arguments, int timeoutMs = 120000);

private:
    QProcessEnvironment m_environment;
    DesktopWindows m_windows;
    BenchDatabase m_database;
    QTemporaryDir m_home;
    QProcess m_process;
    std::uint32_t m_mainWindow = 0;
};

} // namespace hyt::bench
