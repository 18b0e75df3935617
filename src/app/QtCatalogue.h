#pragma once

#include <QString>
#include <QStringList>

namespace hyt {

// Qt's own words (its dialogs' buttons, a text box's menu, the file dialog)
// in Chinese whatever the system's locale: Qt's Chinese catalogue,
// qtbase_zh_CN.qm, from beside the program (translations/, the build tree and
// a portable folder), from an install's share/hongyuetai/translations, or
// else from Qt's own translations folder.
class QtCatalogue {
public:
    static inline const QString kFile = QStringLiteral("qtbase_zh_CN.qm");

    // Where it is looked for, first place first.
    static QStringList folders(const QString &executableFolder);
    // Installs it into the running application, which then owns it; false
    // (Qt's English stays) when no folder holds a catalogue that loads.
    static bool install(const QString &executableFolder);
};

} // namespace hyt
