#pragma once

#include <QObject>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace hyt {

// While a window its owner stays behind is active, the window's own button
// mnemonics win: Qt counts the owner's mnemonics in a tool window too, and
// with the same letter in both it only moves the focus between them. An
// Alt+letter that one of the window's visible, enabled buttons underlines
// clicks that button; any other key goes on as before.
class OwnMnemonicsFirst : public QObject {
    Q_OBJECT
public:
    // The filter lives as long as the window.
    static void attach(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OwnMnemonicsFirst(QWidget *window);
    QAbstractButton *buttonFor(const QKeyEvent *key) const;

    QWidget *m_window;
};

} // namespace hyt
