/*
 * Keeps in a SQLite file what the sync has to remember between runs: the account, the walk's
 * progress, the pairs of items and headlines, the queued read marks and the sources. open() has to
 * succeed first; until then writes return false and reads come back empty. Simple writes go
 * through write() and its prepared statements, single-row reads through firstRow(). Changes that
 * must not be seen half done run in a transaction of their own, or in a single statement.
 */
#include "sync/SyncState.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <initializer_list>

namespace hyt {

namespace {

// Run at every open, so each statement must do nothing when its table exists. The CHECK on `only`
// keeps the account table to one row, which is why the updates of it need no WHERE. A walk_skip of
// NULL means that no walk is under way, while 0 is a walk at its start.
const char *const kTables[] = {
    "CREATE TABLE IF NOT EXISTS account (only INTEGER PRIMARY KEY CHECK (only = 1),"
    " server_address TEXT NOT NULL, user_name TEXT NOT NULL, last_headline_id INTEGER NOT NULL DEFAULT 0,"
    " walk_skip INTEGER, walk_highest_id INTEGER)",
    "CREATE TABLE IF NOT EXISTS paired_items (item_rowid INTEGER PRIMARY KEY, headline_id INTEGER NOT NULL UNIQUE)",
    "CREATE TABLE IF NOT EXISTS queued_read_marks (headline_id INTEGER PRIMARY KEY, queued INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS added_sources (address TEXT PRIMARY KEY, server_feed_id INTEGER NOT NULL,"
    " changed_here INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS known_sources (address TEXT PRIMARY KEY, server_feed_id INTEGER NOT NULL)",
};

} // namespace

// The random part of the name gives each object its own connection, even for the same file. Qt
// allows a connection to be used only on the thread that opened it, so open() belongs on the
// thread that does the work.
SyncState::SyncState(const QString &path)
    : m_path(path), m_connection(QStringLiteral("sync-state-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

// Groups the writes made during its lifetime into one transaction. On a closed state, or when the
// transaction cannot start, it does nothing and each write commits by itself. SQLite transactions
// do not nest, so setAccount(), pairPage() and clearReadMarks() return false inside a batch.
SyncState::Batch::Batch(SyncState &state) : m_state(state)
{
    m_open = state.m_open && QSqlDatabase::database(state.m_connection, false).transaction();
}

SyncState::Batch::~Batch()
{
    // A destructor has no way to report a failed commit; the rollback at least leaves the
    // connection free for the next transaction.
    if (m_open && !QSqlDatabase::database(m_state.m_connection, false).commit())
        QSqlDatabase::database(m_state.m_connection, false).rollback();
}

SyncState::~SyncState()
{
    // The prepared statements use the connection and must go before it is closed and removed.
    m_statements.clear();
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QString SyncState::pathBeside(const QString &databasePath)
{
    return QFileInfo(databasePath).absoluteDir().filePath(QStringLiteral("sync.db"));
}

bool SyncState::open()
{
    if (m_open)
        return true;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    // A lock held by another connection is waited for, up to 5000 milliseconds, before a statement
    // fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    db.setDatabaseName(m_path);
    if (!db.open())
        return false;
    QSqlQuery pragma(db);
    // The write-ahead log with full sync: a commit is on disk when it returns.
    m_open = pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL")) && pragma.exec(QStringLiteral("PRAGMA synchronous = FULL"))
        && createTables();
    if (!m_open) {
        m_statements.clear();
        db.close();
    }
    return m_open;
}

bool SyncState::createTables()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    for (const char *sql : kTables) {
        if (!query.exec(QString::fromLatin1(sql)))
            return false;
    }
    return true;
}

namespace {

// A prepared statement with its values bound, executed.
bool run(QSqlQuery &query, const QString &sql, std::initializer_list<QVariant> values)
{
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

} // namespace

// Statements are cached by their SQL text, so callers pass a fixed text and put what varies in
// `values`, in the order of the question marks. True means the statement ran, not that it matched
// a row.
bool SyncState::write(const QString &sql, std::initializer_list<QVariant> values)
{
    if (!m_open)
        return false;
    // Prepared once a connection: the first sync notes a thousand sources in one turn.
    auto statement = m_statements.find(sql);
    if (statement == m_statements.end()) {
        QSqlQuery query(QSqlDatabase::database(m_connection, false));
        if (!query.prepare(sql))
            return false;
        statement = m_statements.insert(sql, query);
    }
    int position = 0;
    for (const QVariant &value : values)
        statement->bindValue(position++, value);
    const bool done = statement->exec();
    // Resets the cached statement so that it is ready for the next values.
    statement->finish();
    return done;
}

// Gives the query standing on its first row. A closed state, a failed query and an empty result
// all look the same to the caller.
std::optional<QSqlQuery> SyncState::firstRow(const QString &sql, std::initializer_list<QVariant> values) const
{
    if (!m_open)
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!run(query, sql, values) || !query.next())
        return std::nullopt;
    return query;
}

std::optional<SyncAccount> SyncState::account() const
{
    const std::optional<QSqlQuery> row = firstRow(QStringLiteral("SELECT server_address, user_name FROM account"), {});
    if (!row)
        return std::nullopt;
    return SyncAccount{row->value(0).toString(), row->value(1).toString()};
}

// Saving the same account again keeps everything. If the server address or the user name differs,
// all tables are emptied, since headline and feed ids mean nothing on another account. Both steps
// share one transaction, so a failure leaves the old account whole.
bool SyncState::setAccount(const SyncAccount &account)
{
    if (!m_open)
        return false;
    const std::optional<SyncAccount> stored = this->account();
    if (stored == account)
        return true;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        return false;
    QSqlQuery query(db);
    // The columns not named take their defaults: the last headline id starts at 0 and no walk is
    // under way.
    const bool done = forgetAll()
        && run(query, QStringLiteral("INSERT INTO account (only, server_address, user_name) VALUES (1, ?, ?)"),
               {account.serverAddress, account.userName});
    return done ? db.commit() : (db.rollback(), false);
}

// Opens no transaction, so that setAccount() can call it within its own. Called outside one, each
// DELETE commits by itself and a failure midway leaves the earlier tables empty.
bool SyncState::forgetAll()
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    for (const char *table : {"account", "paired_items", "queued_read_marks", "added_sources", "known_sources"}) {
        if (!query.exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)))
            return false;
    }
    return true;
}

// 0 stands for no account and for a failed read too, so a walk from it starts at the beginning.
qint64 SyncState::lastHeadlineId() const
{
    const std::optional<QSqlQuery> row = firstRow(QStringLiteral("SELECT last_headline_id FROM account"), {});
    if (!row)
        return 0;
    return row->value(0).toLongLong();
}

bool SyncState::setLastHeadlineId(qint64 id)
{
    if (!m_open)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // Without an account row the UPDATE succeeds but touches nothing; the count turns that into
    // false.
    return run(query, QStringLiteral("UPDATE account SET last_headline_id = ?"), {id}) && query.numRowsAffected() == 1;
}

std::optional<SyncState::Walk> SyncState::walk() const
{
    const std::optional<QSqlQuery> row = firstRow(QStringLiteral("SELECT walk_skip, walk_highest_id FROM account WHERE walk_skip IS NOT NULL"), {});
    if (!row)
        return std::nullopt;
    return Walk{row->value(0).toInt(), row->value(1).toLongLong()};
}

bool SyncState::setWalk(const Walk &walk)
{
    if (!m_open)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    return run(query, QStringLiteral("UPDATE account SET walk_skip = ?, walk_highest_id = ?"), {walk.skip, walk.highestId})
        && query.numRowsAffected() == 1;
}

// Moves the last headline id up to the walk's highest and ends the walk. With 500 stored, a
// highest id of 740 gives 740, and one of 480 leaves 500. COALESCE is needed because SQLite's MAX
// of two values is NULL when either is. The right-hand sides read the old row, so clearing
// walk_highest_id here does not disturb the MAX.
bool SyncState::finishWalk()
{
    if (!m_open)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // One statement: killed at any moment, the walk is either still there or done.
    return run(query, QStringLiteral("UPDATE account SET last_headline_id = MAX(last_headline_id, COALESCE(walk_highest_id, 0)),"
                                     " walk_skip = NULL, walk_highest_id = NULL"),
               {})
        && query.numRowsAffected() == 1;
}

// Both columns are unique, so one call can replace two pairs: with (5, 100) and (6, 200) stored,
// pair(5, 200) leaves only (5, 200).
bool SyncState::pair(qint64 itemRowId, qint64 headlineId)
{
    return write(QStringLiteral("INSERT OR REPLACE INTO paired_items (item_rowid, headline_id) VALUES (?, ?)"), {itemRowId, headlineId});
}

// The pairs and the walk's progress are committed together, so the walk never moves past a page
// whose pairs were lost. Unlike pair(), an existing pair wins: a new one that shares its item or
// its headline is ignored. After the first failure `done` keeps the remaining statements from
// running, and all is rolled back.
bool SyncState::pairPage(const QList<std::pair<qint64, qint64>> &pairs, const Walk &walk)
{
    if (!m_open)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        return false;
    QSqlQuery query(db);
    bool done = true;
    for (const auto &[itemRowId, headlineId] : pairs) {
        done = done && run(query, QStringLiteral("INSERT OR IGNORE INTO paired_items (item_rowid, headline_id) VALUES (?, ?)"),
                           {itemRowId, headlineId});
    }
    done = done && run(query, QStringLiteral("UPDATE account SET walk_skip = ?, walk_highest_id = ?"), {walk.skip, walk.highestId});
    return done ? db.commit() : (db.rollback(), false);
}

std::optional<qint64> SyncState::headlineOf(qint64 itemRowId) const
{
    const std::optional<QSqlQuery> row = firstRow(QStringLiteral("SELECT headline_id FROM paired_items WHERE item_rowid = ?"), {itemRowId});
    if (!row)
        return std::nullopt;
    return row->value(0).toLongLong();
}

std::optional<qint64> SyncState::itemOf(qint64 headlineId) const
{
    const std::optional<QSqlQuery> row = firstRow(QStringLiteral("SELECT item_rowid FROM paired_items WHERE headline_id = ?"), {headlineId});
    if (!row)
        return std::nullopt;
    return row->value(0).toLongLong();
}

// The new mark gets the highest number plus one: 1 in an empty queue, 4 after marks 1 to 3. Gaps
// left by cleared marks do no harm, as only the order counts.
bool SyncState::queueReadMark(qint64 headlineId)
{
    if (!m_open)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // The queue's order is the marks' order: a mark made again keeps its place.
    return run(query, QStringLiteral("INSERT OR IGNORE INTO queued_read_marks (headline_id, queued)"
                                     " VALUES (?, (SELECT COALESCE(MAX(queued), 0) + 1 FROM queued_read_marks))"),
               {headlineId});
}

// An empty list can also mean that the state is closed or the query failed.
QList<qint64> SyncState::queuedReadMarks() const
{
    QList<qint64> marks;
    if (!m_open)
        return marks;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!run(query, QStringLiteral("SELECT headline_id FROM queued_read_marks ORDER BY queued"), {}))
        return marks;
    while (query.next())
        marks.append(query.value(0).toLongLong());
    return marks;
}

// Removes just the ids given, so marks queued while these were being sent stay. An id no longer
// queued is no error. If one deletion fails, all are undone and the marks stay queued.
bool SyncState::clearReadMarks(const QList<qint64> &headlineIds)
{
    if (!m_open)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        return false;
    QSqlQuery query(db);
    for (const qint64 id : headlineIds) {
        if (!run(query, QStringLiteral("DELETE FROM queued_read_marks WHERE headline_id = ?"), {id})) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

// Noting an address again replaces its row, which also sets changed_here back to 0.
bool SyncState::noteAddedSource(const QString &address, qint64 serverFeedId)
{
    return write(QStringLiteral("INSERT OR REPLACE INTO added_sources (address, server_feed_id, changed_here) VALUES (?, ?, 0)"), {address, serverFeedId});
}

// Succeeds without effect for a source the sync did not add. The address is matched as exact text,
// not by SourcePlan::key(), so it must be spelled as it was noted.
bool SyncState::noteSourceChanged(const QString &address)
{
    return write(QStringLiteral("UPDATE added_sources SET changed_here = 1 WHERE address = ?"), {address});
}

// Drops only the note that the sync added the source; what is known of both sides goes with
// forgetKnownSource().
bool SyncState::forgetSource(const QString &address)
{
    return write(QStringLiteral("DELETE FROM added_sources WHERE address = ?"), {address});
}

// A source noted again under another feed id keeps one row, with the newer id.
bool SyncState::noteKnownSource(const QString &address, qint64 serverFeedId)
{
    return write(QStringLiteral("INSERT OR REPLACE INTO known_sources (address, server_feed_id) VALUES (?, ?)"), {address, serverFeedId});
}

bool SyncState::forgetKnownSource(const QString &address)
{
    return write(QStringLiteral("DELETE FROM known_sources WHERE address = ?"), {address});
}

QList<SyncState::KnownSource> SyncState::knownSources() const
{
    QList<KnownSource> sources;
    if (!m_open)
        return sources;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!run(query, QStringLiteral("SELECT address, server_feed_id FROM known_sources ORDER BY address"), {}))
        return sources;
    while (query.next())
        sources.append({query.value(0).toString(), query.value(1).toLongLong()});
    return sources;
}

// The changed_here flag read here decides in SourcePlan::of() whether a source unsubscribed on the
// server is removed here as well.
QList<SyncState::AddedSource> SyncState::addedSources() const
{
    QList<AddedSource> sources;
    if (!m_open)
        return sources;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!run(query, QStringLiteral("SELECT address, server_feed_id, changed_here FROM added_sources ORDER BY address"), {}))
        return sources;
    while (query.next())
        sources.append({query.value(0).toString(), query.value(1).toLongLong(), query.value(2).toBool()});
    return sources;
}

} // namespace hyt
