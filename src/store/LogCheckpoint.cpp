#include "store/LogCheckpoint.h"

#include "store/StoreLog.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

namespace hyt {

namespace {

bool checkpoint(QSqlDatabase &db)
{
    QSqlQuery query(db);
    // TRUNCATE also empties the log when no reader holds it; its busy flag
    // alone then only means a reader kept the log, not that pages are missing.
    if (!query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) || !query.next()) {
        qCWarning(hytStore) << "checkpoint failed:" << query.lastError().text();
        return false;
    }
    const int logFrames = query.value(1).toInt();
    const int moved = query.value(2).toInt();
    // -1, -1: the file is not in write-ahead mode and has no log to merge.
    return logFrames == moved;
}

} // namespace

bool LogCheckpoint::merge(const QString &databasePath, int waitMs)
{
    if (!QFileInfo(databasePath).isFile())
        return false;
    const QString name = QStringLiteral("checkpoint-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool merged = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(waitMs));
        db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(databasePath).absoluteFilePath()).toString(QUrl::FullyEncoded)
                           + QStringLiteral("?mode=rw"));
        if (db.open())
            merged = checkpoint(db);
        else
            qCWarning(hytStore) << "cannot open for a checkpoint:" << databasePath << db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return merged;
}

} // namespace hyt
