/*
 * Gives a test its own writable SQLite copy of a database, and a named connection that lasts as
 * long as the object. Each helper looks that connection up by name for its query. Setup errors and
 * a failing exec are reported as non-fatal test failures, so the test runs on after them.
 */
#include "support/TempDatabase.h"

#include "store/DatabaseView.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace hyt::test {

TempDatabase::TempDatabase()
    : m_connection(QStringLiteral("tempdb-") + QUuid::createUuid().toString(QUuid::Id128))
{
    if (!QFile::copy(QStringLiteral(HYT_DELIVERED_DB), path()))
        ADD_FAILURE() << "cannot copy the delivered database from " << HYT_DELIVERED_DB;
    // QFile::copy carries the source's permissions over, so a read-only original would otherwise
    // give a copy that cannot be written.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path());
    if (!db.open() || !DatabaseView::installCaseFolding(db))
        ADD_FAILURE() << "cannot open " << path().toStdString();
}

TempDatabase::~TempDatabase()
{
    QSqlDatabase::database(m_connection, false).close();
    // The temporary handle above is gone by now, as removeDatabase needs; m_dir deletes the folder
    // only after this body, once the file is closed.
    QSqlDatabase::removeDatabase(m_connection);
}

QString TempDatabase::path() const
{
    return m_dir.path() + QStringLiteral("/rss.mdb");
}

void TempDatabase::exec(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(sql))
        ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
}

QVariant TempDatabase::scalar(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // A failed query and one without rows look the same to the caller.
    if (!query.exec(sql) || !query.next())
        return {};
    return query.value(0);
}

QString TempDatabase::joined(const QString &sql, int column)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    QStringList values;
    if (query.exec(sql)) {
        while (query.next())
            values << query.value(column).toString();
    }
    return values.join(QLatin1Char('\n'));
}

} // namespace hyt::test
