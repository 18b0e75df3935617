/*
 * Routes the tray icon's mouse notifications to a window, a menu and a news popup. TrayAdd()
 * subscribes to the tray's signal, whose handler feeds TrayWindowProc(); that asks decide() what
 * to do and carries it out. Window and menu are weak pointers and the hooks may be unset, so each
 * is tested before use.
 */
#include "mainwindow/TrayModule.h"

#include "platform/Tray.h"

#include <QMenu>
#include <QVariant>
#include <QWidget>

namespace hyt {

TrayModule::Decision TrayModule::decide(int message, int mouseMessage, bool popupPending)
{
    if (message != Tray::kCallbackMessage)
        return Decision::PassOn;
    switch (mouseMessage) {
    case Tray::kLeftButtonUp:
        return Decision::RestoreWindow;
    case Tray::kRightButtonUp:
        return Decision::ShowMenu;
    case Tray::kMouseMove:
        return popupPending ? Decision::ShowPopup : Decision::PassOn;
    default:
        return Decision::PassOn;
    }
}

QString TrayModule::tipText(const QString &text)
{
    // Always exactly 64 characters, so the index 63 below is valid even for an empty text.
    QString tip = text.leftJustified(kTipLength, u' ', true);
    // A cut through a surrogate pair would leave half a character for the desktop.
    if (tip.at(kTipLength - 1).isHighSurrogate())
        tip[kTipLength - 1] = u' ';
    return tip;
}

TrayModule::TrayModule(Tray &tray)
    : m_tray(tray)
{
}

void TrayModule::setPopupHooks(std::function<bool()> popupPending, std::function<void()> clearPending,
                               std::function<void()> showPopup)
{
    m_popupPending = std::move(popupPending);
    m_clearPending = std::move(clearPending);
    m_showPopup = std::move(showPopup);
}

// The tray may outlive the module: its notifications must not reach a dead one.
TrayModule::~TrayModule()
{
    QObject::disconnect(m_connection);
}

void TrayModule::TrayAdd(QWidget *window, QMenu *menu)
{
    m_window = window;
    m_menu = menu;
    // A second TrayAdd() replaces the subscription; with two, one click would be handled twice.
    QObject::disconnect(m_connection);
    // The tray is the context object, so the connection ends with the tray but not with this
    // module, whose pointer the lambda holds.
    m_connection = QObject::connect(&m_tray, &Tray::mouse, &m_tray, [this](int mouseMessage, QPoint at) {
        TrayWindowProc(Tray::kCallbackMessage, mouseMessage, at);
    });
    m_tray.add(window ? window->windowIcon() : QIcon());
}

void TrayModule::TraySetTip(const QString &text)
{
    m_tip = tipText(text);
    // The padding belongs to the record, not to what the user reads.
    qsizetype end = m_tip.size();
    // "News" is held as 4 letters and 60 blanks, so `end` drops from 64 to 4; a text of blanks
    // alone gives an empty tip.
    while (end > 0 && m_tip.at(end - 1) == u' ')
        --end;
    m_tray.setTip(m_tip.left(end));
}

void TrayModule::TraySetIcon(const QWidget *picture)
{
    if (!picture)
        return;
    const QVariant held = picture->property("icon");
    // The type must match exactly: an unset property or a stored pixmap stops here instead of
    // being converted.
    if (held.metaType() != QMetaType::fromType<QIcon>())
        return;
    const QIcon icon = held.value<QIcon>();
    if (!icon.isNull())
        m_tray.setIcon(icon);
}

void TrayModule::TrayRemove()
{
    m_tray.remove();
}

int TrayModule::TrayWindowProc(int message, int mouseMessage, QPoint at)
{
    // Asked on every notification, clicks included; without a hook nothing counts as pending.
    const bool pending = m_popupPending && m_popupPending();
    switch (decide(message, mouseMessage, pending)) {
    case Decision::RestoreWindow:
        if (m_window) {
            m_window->showMaximized();
            m_window->raise();
            m_window->activateWindow();
        }
        return 0;
    case Decision::ShowMenu:
        if (m_menu)
            m_menu->popup(at);
        return 0;
    case Decision::ShowPopup:
        if (m_showPopup)
            m_showPopup();
        if (m_clearPending)
            m_clearPending();
        return 0;
    case Decision::PassOn:
        break;
    }
    return -1;
}

void TrayModule::watchHover(bool on)
{
    m_tray.watchHover(on);
}

} // namespace hyt
