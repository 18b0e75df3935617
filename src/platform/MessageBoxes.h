#pragma once

#include <QString>

class QWidget;

namespace hyt {

// Modal message boxes without an icon. A box given no title carries the
// application's title.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Yes and No buttons; true for Yes.
    virtual bool askYesNo(QWidget *parent, const QString &text, const QString &title = {}) = 0;
    // An OK button.
    virtual void inform(QWidget *parent, const QString &text, const QString &title = {}) = 0;
};

} // namespace hyt
