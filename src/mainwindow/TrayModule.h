#pragma once

#include <QIcon>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace hyt {

class Tray;

// The main window's tray icon: puts it up, sets its tip and picture, and turns
// the icon's mouse notifications into the window's actions.
class TrayModule {
public:
    static constexpr int kTipLength = 64;

    // What the icon's callback asks for; decided without any desktop.
    enum class Decision { PassOn, RestoreWindow, ShowMenu, ShowPopup };
    static Decision decide(int message, int mouseMessage, bool popupPending);

    // The tip as the notification record holds it: padded with blanks to 64
    // characters, or cut to 64.
    static QString tipText(const QString &text);

    explicit TrayModule(Tray &tray);
    ~TrayModule();
    TrayModule(const TrayModule &) = delete;
    TrayModule &operator=(const TrayModule &) = delete;

    // `popupPending` tells whether new items wait; `showPopup` shows the
    // latest-news popup (the module then clears the flag through `clearPending`).
    void setPopupHooks(std::function<bool()> popupPending, std::function<void()> clearPending,
                       std::function<void()> showPopup);

    // Keeps the window and menu, listens to the tray and puts the icon up with
    // the window's own icon.
    void TrayAdd(QWidget *window, QMenu *menu);
    void TraySetTip(const QString &text);
    // `picture` holds its icon in the dynamic property "icon"; a picture
    // without one (a bitmap, or nothing) leaves the tray icon as it is.
    void TraySetIcon(const QWidget *picture);
    // Takes the icon down (the program's choice at exit).
    void TrayRemove();

    // Runs the decision for one notification; returns 0 when handled, -1 when
    // passed on.
    int TrayWindowProc(int message, int mouseMessage, QPoint at = {});

    // While items wait, the tray reports the pointer over its icon.
    void watchHover(bool on);

    // The record's tip, 64 characters; the tray shows it without trailing blanks.
    QString lastTip() const { return m_tip; }

private:
    Tray &m_tray;
    QPointer<QWidget> m_window;
    QPointer<QMenu> m_menu;
    QString m_tip;
    QMetaObject::Connection m_connection;
    std::function<bool()> m_popupPending;
    std::function<void()> m_clearPending;
    std::function<void()> m_showPopup;
};

} // namespace hyt
