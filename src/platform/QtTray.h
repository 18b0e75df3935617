#pragma once

#include "platform/Tray.h"

#include <QSystemTrayIcon>

class QTimer;

namespace hyt {

// Tray over QSystemTrayIcon. The module pops up its own menu on 517, so no
// context menu is attached here.
class QtTray final : public Tray {
    Q_OBJECT
public:
    static constexpr int kHoverIntervalMs = 250;

    explicit QtTray(QObject *parent = nullptr);
    ~QtTray() override;

    bool add(const QIcon &icon) override;
    bool setTip(const QString &tip) override;
    bool setIcon(const QIcon &icon) override;
    bool remove() override;
    void watchHover(bool on) override;

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    void checkHover();
    bool geometryKnown() const;

    QSystemTrayIcon *m_icon;
    QTimer *m_hoverTimer;
    // Where the desktop hides the icon's place, one click stands in for hovering.
    bool m_clickStandsForHover = false;
};

} // namespace hyt
