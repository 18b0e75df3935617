#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace hyt::test {

// The items a copy of the database file alone holds, without its log: what a
// backup or a move to another computer keeps. -1 when it cannot be read.
inline int itemsInTheFileAlone(const QString &path)
{
    QTemporaryDir elsewhere;
    const QString copy = QDir(elsewhere.path()).filePath(QStringLiteral("rss.mdb"));
    if (!QFile::copy(path, copy))
        return -1;
    const QString name = QStringLiteral("alone-") + QUuid::createUuid().toString(QUuid::Id128);
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(copy);
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("select count(*) from newrss")) && query.next())
            count = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(name);
    return count;
}

// The size of the file's write-ahead log; 0 when it has none.
inline qint64 logBytes(const QString &path)
{
    return QFileInfo(path + QStringLiteral("-wal")).size();
}

} // namespace hyt::test
