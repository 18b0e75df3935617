#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace hyt {

// Windows that belong to one window: made with it as their parent, they are
// transient for it on X11 and owned by it on Windows, so the desktop keeps
// them above it. What the desktop leaves to the program is done here: they go
// when it is hidden (minimised to the tray or closed to it) and come back,
// shown normally, when it is shown again. A window that is not open is passed over.
class OwnedWindows : public QObject {
    Q_OBJECT
public:
    // Watches `owner` for as long as it lives.
    explicit OwnedWindows(QWidget *owner);

    // `window` has the owner as its parent and follows it from now on.
    void follow(QWidget *window);

    // Shows a window where the user sees it: hidden, minimised (the desktop
    // may let an owned window be minimised by itself) or behind others.
    static void bringUp(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hideWithOwner();
    void showWithOwner();

    QWidget *m_owner;
    QList<QPointer<QWidget>> m_windows;
    QList<QPointer<QWidget>> m_hiddenWithOwner;
};

} // namespace hyt
