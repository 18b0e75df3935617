/*
 * Both dialogs start in the user's home directory and return an empty string when cancelled.
 */
#include "platform/QtFileDialogs.h"

#include <QDir>
#include <QFileDialog>

namespace hyt {

QString QtFileDialogs::openFile(QWidget *parent, const QString &caption, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, QDir::homePath(), filter);
}

QString QtFileDialogs::saveFile(QWidget *parent, const QString &caption, const QString &suggestedName,
                                const QString &filter)
{
    // An absolute suggested name is kept as it is, overriding the home directory.
    return QFileDialog::getSaveFileName(parent, caption, QDir::home().filePath(suggestedName), filter);
}

} // namespace hyt
