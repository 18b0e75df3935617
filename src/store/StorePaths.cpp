/*
 * Builds the database path by joining the file's fixed name to the executable's folder or a given
 * one.
 */
#include "store/StorePaths.h"

#include <QCoreApplication>

namespace hyt {

QString StorePaths::databasePath()
{
    return databasePathIn(QCoreApplication::applicationDirPath());
}

QString StorePaths::databasePathIn(const QString &folder)
{
    return folder + QStringLiteral("/rss.mdb");
}

} // namespace hyt
