#pragma once

#include <QByteArray>
#include <QString>

namespace hyt {

// The tables of the program's own database, for a file that has none: a
// database of 0 bytes, or one left without a single table, holds nothing of
// the user's, and a reader on it could store nothing.
class StoreSchema {
public:
    // The script the delivered database is made from (schema.sql).
    static QByteArray script();

    // Runs the script in the SQLite file at `path` when that file exists and
    // has no table at all, in one transaction that first looks again; any
    // other file, one that is no database included, is left as it is. True
    // when the tables were made.
    static bool makeTablesIfNone(const QString &path);
};

} // namespace hyt
