// Build tool: makedb SCHEMA SEED OUT_DB OUT_LIST
// Runs the schema and seed scripts into a new SQLite file and writes the
// built-in feed addresses, one a line, into OUT_LIST.
#include "store/CaseFolding.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

bool readFile(const char *path, std::string &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

bool exec(sqlite3 *db, const std::string &sql, const char *what)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::cerr << "makedb: " << what << ": " << (error ? error : "unknown error") << '\n';
        sqlite3_free(error);
        return false;
    }
    return true;
}

bool writeAddressList(sqlite3 *db, const std::filesystem::path &out)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT lj FROM rssid WHERE abs(bs) = 1 ORDER BY id", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    std::ofstream list(out, std::ios::binary | std::ios::trunc);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        list << reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)) << "\r\n";
    sqlite3_finalize(stmt);
    return bool(list);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::cerr << "usage: makedb SCHEMA SEED OUT_DB OUT_LIST\n";
        return 2;
    }
    std::string schema, seed;
    if (!readFile(argv[1], schema) || !readFile(argv[2], seed)) {
        std::cerr << "makedb: cannot read the scripts\n";
        return 1;
    }
    const std::filesystem::path target = std::filesystem::u8path(argv[3]);
    std::filesystem::path temp = target;
    temp += ".new";
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);

    sqlite3 *db = nullptr;
    if (sqlite3_open(temp.string().c_str(), &db) != SQLITE_OK || !hyt::CaseFolding::install(db)) {
        std::cerr << "makedb: cannot create " << temp << '\n';
        sqlite3_close(db);
        return 1;
    }
    const bool ok = exec(db, schema, "schema") && exec(db, seed, "seed")
        && writeAddressList(db, std::filesystem::u8path(argv[4]));
    sqlite3_close(db);
    if (!ok)
        return 1;
    // Replace in one step so a failed build never leaves half a database. The
    // target is the pristine delivered file in a folder of its own, never a
    // database anybody works in.
    std::filesystem::remove(std::filesystem::path(target.string() + "-wal"), ignored);
    std::filesystem::remove(std::filesystem::path(target.string() + "-shm"), ignored);
    std::filesystem::rename(temp, target);
    return 0;
}
