/*
 * Reads one column through a short-lived connection under a unique name, so calls do not disturb
 * each other or the program's own connection.
 */
#include "ProgramDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace hyt::test {

QStringList readColumn(const QString &database, const QString &sql, const QVariantList &values)
{
    const QString name = QStringLiteral("program-database-") + QUuid::createUuid().toString(QUuid::Id128);
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        // Waits up to 2,000 ms for a lock of the writing program before the query fails.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000;QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(sql);
            for (const QVariant &value : values)
                query.addBindValue(value);
            if (query.exec()) {
                while (query.next())
                    rows << query.value(0).toString();
            } else {
                rows << QStringLiteral("(query failed)");
            }
        }
        db.close();
    }
    // The block above has destroyed db and query by now, as removing a connection requires.
    QSqlDatabase::removeDatabase(name);
    // Sorted as text, whatever order the SQL asks for: "10" comes before "9".
    rows.sort();
    return rows;
}

} // namespace hyt::test
