#pragma once

#include "platform/MessageBoxes.h"

namespace hyt {

// Message boxes over QMessageBox: no icon, plain text, Yes by default. A box
// shown without waiting is window-modal to its parent.
class QtMessageBoxes final : public MessageBoxes {
public:
    // The caption of a box given no title of its own.
    static const QString defaultTitle;

    bool askYesNo(QWidget *parent, const QString &text, const QString &title = {}) override;
    void inform(QWidget *parent, const QString &text, const QString &title = {}) override;
    void show(QWidget *parent, const QString &text, const QString &title = {}) override;
};

} // namespace hyt
