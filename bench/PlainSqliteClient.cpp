/*
 * Writes feed items into an existing SQLite database through the C API, all or nothing. The
 * constructor opens the file, and insert() wraps one reused statement in a transaction that a
 * failed row rolls back.
 */
#include "PlainSqliteClient.h"

#include "feeds/ItemDate.h"

#include <sqlite3.h>

namespace hyt::bench {

namespace {

void bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, as utf8 is gone when this returns, before the
    // step.
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

PlainSqliteClient::PlainSqliteClient(const QString &databasePath)
{
    if (sqlite3_open_v2(databasePath.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle to close; null then makes insert() return false.
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

PlainSqliteClient::~PlainSqliteClient()
{
    sqlite3_close(m_db);
}

bool PlainSqliteClient::insert(const std::vector<RssDocument> &documents, const QString &sourceId)
{
    if (!m_db || sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt *statement = nullptr;
    bool ok = sqlite3_prepare_v2(m_db, "INSERT INTO newrss (bt, lj, rq, zz, id, rqday) VALUES (?, ?, ?, ?, ?, ?)", -1,
                                 &statement, nullptr)
        == SQLITE_OK;
    for (const RssDocument &document : documents) {
        for (const RssItem &item : document.items) {
            if (!ok)
                break;
            bindText(statement, 1, item.title);
            bindText(statement, 2, item.link);
            bindText(statement, 3, item.pubDate);
            bindText(statement, 4, item.author);
            bindText(statement, 5, sourceId);
            if (const auto day = ItemDate::localDay(item.pubDate))
                bindText(statement, 6, day->toString(Qt::ISODate));
            else
                sqlite3_bind_null(statement, 6);
            // A reset keeps the old bindings, so each row binds all six, the null day included.
            ok = sqlite3_step(statement) == SQLITE_DONE && sqlite3_reset(statement) == SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    // A rollback that succeeds still returns false, through ok.
    return sqlite3_exec(m_db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

} // namespace hyt::bench
