/*
 * Copies a prepared SQLite file into a temporary folder and works on the copy through one named Qt
 * connection. The constructor opens that connection, the other methods look it up again by name,
 * and the destructor unregisters it.
 */
#include "BenchDatabase.h"

#include "store/DatabaseView.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace hyt::bench {

// Qt keeps connections in a registry by name, so a fresh UUID lets several objects exist at once
// without replacing each other's connection.
BenchDatabase::BenchDatabase()
    : m_connection(QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::Id128))
{
    QFile::copy(QStringLiteral(HYT_DELIVERED_DB), path());
    // QFile::copy carries the source's permissions over; a read-only source would otherwise leave
    // a copy that refuses writes.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path());
    db.open();
    DatabaseView::installCaseFolding(db);
    exec(QStringLiteral("delete from rssid"));
}

BenchDatabase::~BenchDatabase()
{
    // The handle is a temporary that dies with this statement, because removeDatabase must find no
    // handle still in use.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

bool BenchDatabase::exec(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    return query.exec(sql);
}

QVariant BenchDatabase::scalar(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // A failed statement and an empty result both give an invalid QVariant, which toInt() turns
    // into 0.
    return query.exec(sql) && query.next() ? query.value(0) : QVariant();
}

void BenchDatabase::fillItems(int count)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into newrss (id, bt, lj, rq, zz) values (?, ?, ?, ?, ?)"));
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        // The ids cycle through 1 to 100: i = 99 gives 100, i = 100 gives 1 again.
        insert.bindValue(0, QString::number(i % 100 + 1));
        insert.bindValue(1, QStringLiteral("国务院常务会议部署推进经济稳定增长的若干措施 第") + n + QStringLiteral("号"));
        insert.bindValue(2, QStringLiteral("https://www.news.example/2026/12/22/politics/article-") + n + QStringLiteral(".html"));
        insert.bindValue(3, QStringLiteral("Tue, 22 Dec 2026 08:00:00 +0800"));
        insert.bindValue(4, QStringLiteral("本报记者"));
        insert.exec();
    }
    db.commit();
}

QString BenchDatabase::copy(const QString &name)
{
    // In WAL mode, recent commits may sit in the log beside the file, and copying the file alone
    // would lose them.
    exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString copyPath = m_dir.filePath(name);
    // QFile::copy does not overwrite, so each call needs a name not yet used in the folder.
    QFile::copy(path(), copyPath);
    QFile::setPermissions(copyPath, QFile::ReadOwner | QFile::WriteOwner);
    return copyPath;
}

} // namespace hyt::bench
