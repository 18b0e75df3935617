#pragma once

#include "platform/Autostart.h"

#include <QString>

namespace hyt {

// The logon entry as an XDG autostart desktop entry, <folder>/<name>.desktop,
// whose Exec line starts the data as one program path.
//
// Missing: the file does not exist, or says Hidden=true (the autostart rule
// for a deleted entry). Failed: the folder path is empty, relative or blocked
// by a file, the name is not a plain file name, or the file cannot be read or
// names no command.
class XdgAutostart final : public Autostart {
public:
    // An empty folder means the user's autostart folder.
    explicit XdgAutostart(QString folder = {});

    Reading read(const QString &name) override;
    bool write(const QString &name, const QString &data) override;
    bool remove(const QString &name) override;

    QString folder() const { return m_folder; }

private:
    bool folderUsable() const;
    // Empty when the folder or the name cannot make a safe path.
    QString entryPath(const QString &name) const;

    QString m_folder;
};

} // namespace hyt
