/*
 * Turns the text output of X tools into lists of window ids. named() reads the whole window tree,
 * and the other lookups narrow its result by asking again about single windows. No answer is kept,
 * so every call shows the desktop at that moment, and a window can vanish between two tool runs.
 */
#include "ProgramWindows.h"

#include "support/PrivateDesktop.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <algorithm>

namespace hyt::test {

ProgramWindows::ProgramWindows(const PrivateDesktop &desktop)
    : m_display(desktop.display())
{
}

QStringList ProgramWindows::named(const QString &name) const
{
    // Matches tree lines such as 0x1c00007 "RSS源": ("hongyuetai" "hongyuetai") and captures the id
    // and the title. The multiline option lets ^ match at each line, and the class pair keeps
    // other programs' windows out.
    static const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) \"(.*)\": \\(\"hongyuetai\" \"hongyuetai\"\\)"),
                                         QRegularExpression::MultilineOption);
    QStringList windows;
    auto match = line.globalMatch(tool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}));
    while (match.hasNext()) {
        const QRegularExpressionMatch found = match.next();
        if (found.captured(2) == name)
            windows << found.captured(1);
    }
    return windows;
}

QStringList ProgramWindows::mainWindows() const
{
    QStringList windows;
    for (const QString &window : named(QStringLiteral("鸿阅台"))) {
        // xprop says "not found" for a property the window lacks, here an owner. A window that has
        // vanished gives no such text and is left out.
        if (tool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_TRANSIENT_FOR")}).contains(u"not found"))
            windows << window;
    }
    return windows;
}

int ProgramWindows::viewable(const QStringList &windows) const
{
    return int(std::count_if(windows.begin(), windows.end(), [this](const QString &window) {
        // A window that has vanished prints no map state and counts as not viewable.
        return tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).contains(u"IsViewable");
    }));
}

int ProgramWindows::trayIcons() const
{
    return viewable(named(QStringLiteral("hongyuetai")));
}

QStringList ProgramWindows::viewableOwned(const QString &name) const
{
    const QStringList main = mainWindows();
    QStringList windows;
    for (const QString &window : named(name)) {
        // Matters when `name` is the program's own title, which main windows and message boxes
        // share.
        if (!main.contains(window) && viewable({window}) == 1)
            windows << window;
    }
    return windows;
}

QStringList ProgramWindows::viewableOwnedBy(const QString &name, const QString &owner) const
{
    QStringList windows;
    for (const QString &window : viewableOwned(name)) {
        const QString transient = tool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_TRANSIENT_FOR")});
        // The owner's id is parsed and printed again to match xprop's form: "0x01C00007" becomes
        // "0x1c00007". The blank in front makes the comparison cover the whole id.
        if (transient.trimmed().endsWith(u' ' + QString::number(owner.toULongLong(nullptr, 16), 16).prepend(u"0x")))
            windows << window;
    }
    return windows;
}

int ProgramWindows::act(const QStringList &arguments) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(10000);
    // A crashed xdotool gives -1, apart from its own exit codes.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Returns standard output only. A tool that cannot start gives an empty string, which the callers
// read as no such window.
QString ProgramWindows::tool(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    // LC_ALL overrides the other locale variables, so Chinese titles arrive as the UTF-8 decoded
    // below.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace hyt::test
