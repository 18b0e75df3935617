#pragma once

#include <QString>
#include <QStringList>

namespace hyt::test {

class PrivateDesktop;

// The program's top-level windows on a private desktop, as the X server lists
// them (xwininfo, xprop), and what a user does to them there (xdotool).
// Window ids are the X server's, as hex text ("0x1c00007").
class ProgramWindows {
public:
    explicit ProgramWindows(const PrivateDesktop &desktop);

    // Windows of the program (class "hongyuetai") with the title `name`:
    // "鸿阅台" the main window and the message boxes, "hongyuetai" the tray icon.
    QStringList named(const QString &name) const;
    // Main windows: titled like the program and owned by no other window (a message box is).
    QStringList mainWindows() const;
    int viewable(const QStringList &windows) const;
    int trayIcons() const;
    // The viewable windows titled `name`, less the main windows among them.
    QStringList viewableOwned(const QString &name) const;
    // The viewable windows titled `name` that `owner` owns (WM_TRANSIENT_FOR).
    QStringList viewableOwnedBy(const QString &name, const QString &owner) const;
    // What a user does, through xdotool on this desktop: 0 when it was done.
    int act(const QStringList &arguments) const;

private:
    QString tool(const QString &program, const QStringList &arguments) const;

    QString m_display;
};

} // namespace hyt::test
