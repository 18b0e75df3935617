#include "widgets/OwnMnemonicsFirst.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace hyt {

void OwnMnemonicsFirst::attach(QWidget *window)
{
    new OwnMnemonicsFirst(window);
}

OwnMnemonicsFirst::OwnMnemonicsFirst(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    // Key events go to the focus widget, which may take an Alt+letter itself
    // (a list's search): they are seen before any widget of the window has them.
    qApp->installEventFilter(this);
}

QAbstractButton *OwnMnemonicsFirst::buttonFor(const QKeyEvent *key) const
{
    if (key->modifiers() != Qt::AltModifier || !m_window->isActiveWindow())
        return nullptr;
    const QKeySequence pressed(key->keyCombination());
    for (QAbstractButton *button : m_window->findChildren<QAbstractButton *>()) {
        if (button->window() == m_window && button->isVisible() && button->isEnabled()
            && QKeySequence::mnemonic(button->text()) == pressed)
            return button;
    }
    return nullptr;
}

// The override keeps the key from Qt's shortcuts; the key itself then clicks the button.
bool OwnMnemonicsFirst::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != m_window)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    QAbstractButton *button = buttonFor(key);
    if (!button)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    button->animateClick();
    return true;
}

} // namespace hyt
