/*
 * Decides whether a database file can be counted as holding nothing, going from cheap file checks
 * to SQL queries. Sizes on disk settle the simple cases; otherwise the file is opened read-only,
 * its tables are listed and each is probed for a row. A step that fails gives the answer false,
 * the same as finding data.
 */
#include "store/EmptyDatabase.h"

#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <memory>
#include <optional>

namespace hyt {

namespace {

using Connection = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement prepared(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    return Statement(statement, sqlite3_finalize);
}

std::optional<QStringList> tableNames(sqlite3 *db)
{
    const Statement query = prepared(db, QStringLiteral("select name from sqlite_master where type = 'table'"));
    if (!query)
        return std::nullopt;
    QStringList names;
    int step = SQLITE_ROW;
    // The loop ends on an error as well as at the end of the rows; only SQLITE_DONE proves the
    // list complete, so a partial one becomes nullopt.
    while ((step = sqlite3_step(query.get())) == SQLITE_ROW)
        names.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query.get(), 0))));
    return step == SQLITE_DONE ? std::optional(names) : std::nullopt;
}

// A table name can only be written into the statement, as a quoted identifier
// with its quotes doubled, so the file's names cannot change what it does.
bool hasNoRow(sqlite3 *db, const QString &table)
{
    QString quoted = table;
    quoted.replace(u'"', QStringLiteral("\"\""));
    const Statement query = prepared(db, QStringLiteral("select 1 from \"%1\" limit 1").arg(quoted));
    // With no row the first step gives SQLITE_DONE; a row, an error or a failed prepare all give
    // false.
    return query && sqlite3_step(query.get()) == SQLITE_DONE;
}

bool hasContent(const QString &path)
{
    // A missing file has size 0, so an absent journal or log counts as no content.
    return QFileInfo(path).size() > 0;
}

} // namespace

bool EmptyDatabase::holdsNothing(const QString &path)
{
    const QFileInfo file(path);
    // What a journal or log holds is not yet in the file.
    if (!file.isFile() || hasContent(path + QStringLiteral("-wal")) || hasContent(path + QStringLiteral("-journal")))
        return false;
    if (file.size() == 0)
        return true;
    sqlite3 *handle = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    // SQLite can return a handle even when opening fails, so it is owned before the result is
    // checked.
    const Connection db(handle, sqlite3_close);
    if (opened != SQLITE_OK)
        return false;
    // Opening does not read the file's header, so a file that is not SQLite fails here.
    const std::optional<QStringList> tables = tableNames(db.get());
    if (!tables || tables->contains(QStringLiteral("rssid"), Qt::CaseInsensitive))
        return false;
    for (const QString &table : *tables) {
        if (!hasNoRow(db.get(), table))
            return false;
    }
    return true;
}

} // namespace hyt
