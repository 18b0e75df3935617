#pragma once

#include <QString>

class QWidget;

namespace hyt {

// Asks the user for a file name, modally.
//
// Contract: the path of the chosen file, or an empty text when the user cancels.
// `filter` is in QFileDialog's form, e.g. "OPML (*.opml *.xml)". saveFile()
// may name a file that does not exist yet; it has asked about replacing one that does.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual QString openFile(QWidget *parent, const QString &caption, const QString &filter) = 0;
    virtual QString saveFile(QWidget *parent, const QString &caption, const QString &suggestedName,
                             const QString &filter) = 0;
};

} // namespace hyt
