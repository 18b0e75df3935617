#pragma once

#include "feeds/RssDocument.h"

#include <QString>

#include <vector>

struct sqlite3;

namespace hyt::bench {

// What SQLite itself needs to store items: a client of the SQLite C API with
// SQLite's own settings, inserting rows into a database file's newrss with
// one prepared statement, all in one transaction. No title is looked up.
class PlainSqliteClient {
public:
    explicit PlainSqliteClient(const QString &databasePath);
    ~PlainSqliteClient();
    PlainSqliteClient(const PlainSqliteClient &) = delete;
    PlainSqliteClient &operator=(const PlainSqliteClient &) = delete;

    // The items of every document, as the reader stores them; false when a
    // statement failed.
    bool insert(const std::vector<RssDocument> &documents, const QString &sourceId);

private:
    sqlite3 *m_db = nullptr;
};

} // namespace hyt::bench
