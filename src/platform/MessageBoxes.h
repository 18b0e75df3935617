#pragma once

#include <QString>

class QWidget;

namespace hyt {

// Message boxes without an icon. A box given no title carries the
// application's title.
//
// Contract:
// - askYesNo() and inform() are modal: they return once the box is closed.
//   The parent may be destroyed meanwhile (the program ends, its window is
//   closed): the box goes with it, a question is answered No, and the caller
//   must touch nothing of that window after.
// - show() puts up a box with an OK button and returns at once. The box
//   belongs to its parent and goes when it is closed or when its parent goes.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Yes and No buttons; true for Yes.
    virtual bool askYesNo(QWidget *parent, const QString &text, const QString &title = {}) = 0;
    // An OK button.
    virtual void inform(QWidget *parent, const QString &text, const QString &title = {}) = 0;
    // An OK button; does not wait for it.
    virtual void show(QWidget *parent, const QString &text, const QString &title = {}) = 0;
};

} // namespace hyt
