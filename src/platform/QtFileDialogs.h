#pragma once

#include "platform/FileDialogs.h"

namespace hyt {

// The system's file dialogs through QFileDialog.
class QtFileDialogs final : public FileDialogs {
public:
    QString openFile(QWidget *parent, const QString &caption, const QString &filter) override;
    QString saveFile(QWidget *parent, const QString &caption, const QString &suggestedName,
                     const QString &filter) override;
};

} // namespace hyt
