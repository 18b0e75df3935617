#include "store/StoreLocation.h"

#include "store/EmptyDatabase.h"
#include "store/StoreSchema.h"
#include "store/StoreLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace hyt {

namespace {

bool holdsDatabase(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(StoreLocation::databaseName())).isFile();
}

// Windows answers a folder's read-only attribute, not whether files can be
// made in it (Program Files): a file made and removed again tells.
bool canMakeFilesIn(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".hongyuetai-XXXXXX")));
    return probe.open();
}

// Copies beside the target first and renames without replacing, so neither a
// failed copy nor a second program starting at the same time leaves half a
// file or overwrites one.
bool copyIfMissing(const QString &from, const QString &to)
{
    if (QFileInfo::exists(to) || !QFileInfo(from).isFile())
        return true;
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(from, part)) {
        qCWarning(hytStore) << "cannot copy" << from << "to" << part;
        return false;
    }
    // An installed file is read-only; the user's copy is the user's to write.
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);
    if (!QFile::rename(part, to)) {
        QFile::remove(part);
        if (!QFileInfo::exists(to)) {
            qCWarning(hytStore) << "cannot make" << to;
            return false;
        }
    }
    return true;
}

// A database that holds nothing of the user's gives way to the delivered one;
// said at the level shown by default, since the user otherwise sees only an
// empty reader.
void removeIfEmpty(const QString &database)
{
    if (!EmptyDatabase::holdsNothing(database))
        return;
    qCCritical(hytStore) << "the database holds nothing, replaced by the delivered file:" << database;
    QFile::remove(database);
}

} // namespace

StoreLocation StoreLocation::forThisProgram()
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    return choose(executableFolder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                  QDir::cleanPath(executableFolder + QStringLiteral("/../share/hongyuetai")));
}

StoreLocation StoreLocation::choose(const QString &executableFolder, const QString &userDataFolder,
                                    const QString &deliveredFolder)
{
    StoreLocation location;
    const bool installed = holdsDatabase(deliveredFolder)
        && QDir::cleanPath(deliveredFolder) != QDir::cleanPath(executableFolder);
    if (holdsDatabase(executableFolder)) {
        if (canMakeFilesIn(executableFolder) || userDataFolder.isEmpty()) {
            location.m_folder = executableFolder;
            if (!QFileInfo(location.databasePath()).isWritable())
                location.m_notice = Notice::ReadOnlyDatabase;
            return location;
        }
        location.m_folder = userDataFolder;
        location.m_delivered = executableFolder;
        location.m_notice = Notice::PortableFolderLocked;
        return location;
    }
    if ((!installed && canMakeFilesIn(executableFolder)) || userDataFolder.isEmpty()) {
        location.m_folder = executableFolder;
        return location;
    }
    location.m_folder = userDataFolder;
    if (installed)
        location.m_delivered = deliveredFolder;
    return location;
}

StoreLocation::Notice StoreLocation::notice() const
{
    if (m_notice == Notice::PortableFolderLocked && !m_copiedDatabase)
        return Notice::None;
    return m_notice;
}

QString StoreLocation::databasePath() const
{
    return m_folder + QLatin1Char('/') + databaseName();
}

QString StoreLocation::addressListPath() const
{
    return m_folder + QLatin1Char('/') + addressListName();
}

QString StoreLocation::settingsPath() const
{
    return m_folder + QLatin1Char('/') + settingsName();
}

bool StoreLocation::provide() const
{
    if (m_delivered.isEmpty()) {
        // Nothing delivered to copy: a database without a single table gets the program's own.
        if (StoreSchema::makeTablesIfNone(databasePath()))
            qCCritical(hytStore) << "the database had no tables; made them from the program's schema:" << databasePath();
        return true;
    }
    if (!QDir().mkpath(m_folder)) {
        qCWarning(hytStore) << "cannot make the data folder" << m_folder;
        return false;
    }
    removeIfEmpty(databasePath());
    const bool hadDatabase = QFileInfo::exists(databasePath());
    bool ok = true;
    for (const QString &name : {databaseName(), addressListName(), settingsName()}) {
        if (!copyIfMissing(QDir(m_delivered).filePath(name), QDir(m_folder).filePath(name)))
            ok = false;
    }
    m_copiedDatabase = !hadDatabase && QFileInfo::exists(databasePath());
    return ok;
}

} // namespace hyt
