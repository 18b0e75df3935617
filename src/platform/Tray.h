#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>

namespace hyt {

// The program's one icon in the desktop's notification area.
//
// Contract:
// - add() puts the icon up, setTip() and setIcon() change it, remove() takes
//   it down; each returns false when the desktop has no notification area.
// - mouse() reports what the user did on the icon, as the numbers of the
//   icon's callback: 512 the pointer is over the icon, 514 left button
//   released, 517 right button released; `at` is the pointer's screen position.
// - While watchHover(true), the pointer over the icon is reported (512) a few
//   times a second. Where the desktop cannot tell where its icon is, the first
//   left click while watching reports 512 instead of 514.
class Tray : public QObject {
    Q_OBJECT
public:
    static constexpr int kCallbackMessage = 2025;
    static constexpr int kMouseMove = 512;
    static constexpr int kLeftButtonUp = 514;
    static constexpr int kRightButtonUp = 517;

    using QObject::QObject;
    ~Tray() override = default;

    virtual bool add(const QIcon &icon) = 0;
    virtual bool setTip(const QString &tip) = 0;
    virtual bool setIcon(const QIcon &icon) = 0;
    virtual bool remove() = 0;
    virtual void watchHover(bool on) = 0;

Q_SIGNALS:
    void mouse(int mouseMessage, QPoint at);
};

} // namespace hyt
