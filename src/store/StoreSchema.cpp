#include "store/StoreSchema.h"

#include "store/CaseFolding.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <memory>

namespace hyt {

namespace {

using Connection = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// False also when the file is no database: then it is not ours to write.
bool hasNoTable(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "select count(*) from sqlite_master where type = 'table'", -1, &statement, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    const bool none = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 0;
    sqlite3_finalize(statement);
    return none;
}

} // namespace

bool StoreSchema::makeTablesIfNone(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    sqlite3 *handle = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    const Connection db(handle, sqlite3_close);
    if (opened != SQLITE_OK || !CaseFolding::install(db.get()))
        return false;
    sqlite3_busy_timeout(db.get(), 2000);
    if (!hasNoTable(db.get()))
        return false;
    // The script's journal mode, which cannot change inside the transaction.
    exec(db.get(), "pragma journal_mode = wal");
    // Another start may be at the same file: only the first that finds it bare makes the tables.
    if (!exec(db.get(), "begin immediate"))
        return false;
    const QByteArray schema = script();
    if (!hasNoTable(db.get()) || !exec(db.get(), schema.constData()) || !exec(db.get(), "commit")) {
        exec(db.get(), "rollback");
        return false;
    }
    return true;
}

} // namespace hyt
