/*
 * Keeps the sync account in an INI file; the object holds only the path, and load, save and forget
 * each go to the file anew.
 */
#include "store/SyncAccountFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace hyt {

namespace {

const QString kServer = QStringLiteral("account/server");
const QString kUser = QStringLiteral("account/user");

} // namespace

// A relative path is made absolute here, so a later change of current directory doesn't matter.
SyncAccountFile::SyncAccountFile(const QString &databasePath)
    : m_path(QFileInfo(databasePath).absoluteDir().filePath(fileName()))
{
}

std::optional<SyncAccountFile::Account> SyncAccountFile::load() const
{
    if (!QFileInfo(m_path).isFile())
        return std::nullopt;
    const QSettings file(m_path, QSettings::IniFormat);
    Account account{file.value(kServer).toString(), file.value(kUser).toString()};
    if (account.serverAddress.isEmpty() || account.userName.isEmpty())
        return std::nullopt;
    return account;
}

bool SyncAccountFile::save(const Account &account) const
{
    QSettings file(m_path, QSettings::IniFormat);
    file.setValue(kServer, account.serverAddress);
    file.setValue(kUser, account.userName);
    // Written out now, so that status() covers the write itself.
    file.sync();
    return file.status() == QSettings::NoError;
}

bool SyncAccountFile::forget() const
{
    // QFile::remove fails on a missing file; testing first lets a second forget() succeed.
    return !QFileInfo::exists(m_path) || QFile::remove(m_path);
}

} // namespace hyt
