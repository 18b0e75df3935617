/*
 * Tries the candidate folders in order with a single translator and installs the first catalogue
 * that loads.
 */
#include "app/QtCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace hyt {

QStringList QtCatalogue::folders(const QString &executableFolder)
{
    const QDir beside(executableFolder);
    return {beside.filePath(QStringLiteral("translations")),
            QDir::cleanPath(beside.filePath(QStringLiteral("../share/hongyuetai/translations"))),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

bool QtCatalogue::install(const QString &executableFolder)
{
    // The application is its parent, so one must already exist; if no folder serves, the
    // translator is deleted at once.
    auto *catalogue = new QTranslator(QCoreApplication::instance());
    for (const QString &folder : folders(executableFolder)) {
        if (catalogue->load(kFile, folder))
            return QCoreApplication::installTranslator(catalogue);
    }
    delete catalogue;
    return false;
}

} // namespace hyt
