/*
 * Gives record-by-record access to an SQLite file through a source, a current record and a buffer
 * for changes. A source that begins with select is read whole into a snapshot that cannot be
 * edited; any other is taken as a table name and walked by rowid, one query per move. Moves, finds
 * and edits first call prepareSource(), which opens the file on demand. setValue() only fills the
 * buffer, and update() writes it. Statements are cached in two forms, Qt queries and raw SQLite
 * ones, and both must go before the connection closes. Transaction groups several writes on the
 * view's connection.
 */
#include "store/DatabaseView.h"

#include "store/CaseFolding.h"
#include "store/StoreLog.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

#include <limits>

namespace hyt {

namespace {

// The alias under which table queries also select the rowid; readOne() takes it out again, so
// callers see the table's own columns.
const QString kRowIdColumn = QStringLiteral("hyt_rowid_");

// Shared by the views of the process. A view takes the value when it opens, so a later change does
// not reach a connection that is already open.
QAtomicInt busyWaitMs = DatabaseView::kBusyWait;

// Qt registers connections by name, and adding a name twice replaces the first connection. The
// counter gives hyt-view-0, hyt-view-1 and so on; relaxed order is enough because only uniqueness
// matters.
QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("hyt-view-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Goes by the first letters after any blanks, in either case. A query that starts with WITH counts
// as a table name, for which prepareSource() then finds no columns and fails.
bool isSelect(const QString &source)
{
    return source.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
}

// Qt binds a null QString as SQL NULL, but feeds and users give empty text,
// which must be stored and found as such.
QVariant bindable(const QVariant &value)
{
    // Only text is replaced: a null number or an invalid value still becomes SQL NULL.
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QVariant(QStringLiteral(""));
    return value;
}

// As with = in SQL, NULL matches nothing, not even NULL. If either side is text, both are compared
// as folded text: a stored 12 matches "12", and "Élan" matches "élan".
bool sameValue(const QVariant &stored, const QVariant &wanted)
{
    if (stored.isNull() || wanted.isNull())
        return false;
    if (stored.typeId() == QMetaType::QString || wanted.typeId() == QMetaType::QString) {
        const QByteArray a = stored.toString().toUtf8(), b = wanted.toString().toUtf8();
        return CaseFolding::compare(a.constData(), std::size_t(a.size()), b.constData(), std::size_t(b.size())) == 0;
    }
    return stored == wanted;
}

// Qt hands out the sqlite3 pointer inside a QVariant. The type name is checked before the cast,
// because another driver would hold another type. The handle still belongs to Qt's driver and must
// not be closed by the caller.
sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// Whether the connection may write the file: a file the process may not
// write is opened read-only by SQLite, and a folder without room for the
// write-ahead log's files fails at the first read.
bool canWrite(const QSqlDatabase &db)
{
    // sqlite3_db_readonly() gives 0 for a writable database, 1 for a read-only one and -1 for an
    // unknown name, so anything but 0 is refused.
    sqlite3 *handle = handleOf(db);
    if (!handle || sqlite3_db_readonly(handle, "main") != 0)
        return false;
    QSqlQuery probe(db);
    // SQLite puts off much of its file access until the first statement, so a successful open
    // proves little; this query makes it read the file.
    return probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && probe.next();
}

// Files from before the store folded case keep their text indexes in SQLite's
// ASCII-only order, where a folded find can miss rows (and store a duplicate).
// They are put in the store's order once; rows and schema stay as they are.
constexpr int kFoldedIndexesVersion = 2;

// The file's user_version records that the work is done: 0 or 1 leads to a reindex, 2 returns at
// once. The folding collation must already be installed, since REINDEX sorts with whatever NOCASE
// the connection has.
void orderIndexesByCaseFolding(const QSqlDatabase &db)
{
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()
        || version.value(0).toInt() >= kFoldedIndexesVersion)
        return;
    version.finish();
    QSqlQuery step(db);
    // The new order and the version mark are committed together, so an interrupted run leaves the
    // file unmarked and the next opening tries again. The chain stops at the first failure, which
    // keeps that step's error for the log.
    const bool done = step.exec(QStringLiteral("BEGIN IMMEDIATE")) && step.exec(QStringLiteral("REINDEX NOCASE"))
        && step.exec(QStringLiteral("PRAGMA user_version = %1").arg(kFoldedIndexesVersion))
        && step.exec(QStringLiteral("COMMIT"));
    if (!done) {
        qCWarning(hytStore) << "cannot order the text indexes:" << step.lastError().text();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
}

} // namespace

DatabaseView::DatabaseView()
    : m_connection(nextConnectionName())
{
}

DatabaseView::~DatabaseView()
{
    close();
}

// The same path keeps the connection, the source and the current record. A new one closes them,
// and its file is opened at the next use.
void DatabaseView::setDatabaseName(const QString &filePath)
{
    if (filePath == m_path)
        return;
    close();
    m_path = filePath;
}

// Only notes the source; whether the table exists shows at the next call that needs it.
void DatabaseView::setRecordSource(const QString &tableOrSelect)
{
    m_source = tableOrSelect;
    m_sourceReady = false;
    m_current.reset();
    m_snapshot.clear();
}

int DatabaseView::busyWait()
{
    return busyWaitMs.loadRelaxed();
}

void DatabaseView::setBusyWait(int milliseconds)
{
    busyWaitMs.storeRelaxed(milliseconds);
}

bool DatabaseView::installCaseFolding(const QSqlDatabase &db)
{
    return CaseFolding::install(handleOf(db));
}

// The options must be set before open(), and the folding must be installed before a statement uses
// NOCASE. After a failure the connection leaves Qt's registry, so that open() can add it again
// under the same name with another query.
bool DatabaseView::openAs(const QString &uriQuery)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    // Kept for checkpointLog(), which turns the timeout off for a moment and must put this
    // connection's own value back.
    m_busyWaitMs = busyWait();
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyWaitMs));
    // The path is encoded because SQLite reads the name as a URI: a folder "a#b" becomes "a%23b",
    // where a bare # would cut the path short.
    db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(m_path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                       + uriQuery);
    if (db.open() && installCaseFolding(db))
        return true;
    qCWarning(hytStore) << "cannot open" << m_path << db.lastError().text();
    db.close();
    // Qt warns that a connection is still in use if a QSqlDatabase refers to it when it is
    // removed, so the local copy is emptied first.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
    return false;
}

// Tries to open for writing and falls back to reading only; both count as success, and m_readOnly
// tells them apart. Further calls return at once while the file is open.
bool DatabaseView::open()
{
    if (m_opened)
        return true;
    // Opening a missing path would create an empty database; the file is delivered, never made here.
    if (m_path.isEmpty() || !QFileInfo(m_path).isFile()) {
        qCWarning(hytStore) << "no database file at" << m_path;
        return false;
    }
    // mode=rw fails on a missing file, should it vanish after the check above, instead of creating
    // one.
    if (openAs(QStringLiteral("?mode=rw"))) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (canWrite(db)) {
            orderIndexesByCaseFolding(db);
            // With the write-ahead log a commit then waits for no flush; a power
            // loss can drop the last commits, never corrupt the file.
            QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
            QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(m_autoCheckpointPages));
            m_readOnly = false;
            m_opened = true;
            return true;
        }
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    // Read-only media, or a file the user may not write: read it as it is,
    // without the write-ahead log's files; every save then fails softly.
    qCWarning(hytStore) << "opening read-only:" << m_path;
    // immutable=1 makes SQLite take no locks and look for no changes, which suits a file that
    // cannot be written.
    m_opened = openAs(QStringLiteral("?mode=ro&immutable=1"));
    m_readOnly = m_opened;
    return m_opened;
}

// Copies the write-ahead log into the database file and tells whether all of it was moved. A
// read-only view has nothing to move and reports success.
bool DatabaseView::checkpointLog()
{
    if (!open())
        return false;
    if (m_readOnly)
        return true;
    sqlite3 *handle = handleOf(QSqlDatabase::database(m_connection, false));
    if (!handle)
        return false;
    // Without a wait, TRUNCATE moves what no read holds back, as PASSIVE does,
    // and empties the log only when nobody reads it.
    sqlite3_busy_timeout(handle, 0);
    int logFrames = -1, moved = -1;
    const int result = sqlite3_wal_checkpoint_v2(handle, "main", SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &moved);
    sqlite3_busy_timeout(handle, m_busyWaitMs);
    // Busy is no error here: someone still uses the log, and the frame counts tell how far the
    // copy came. With 120 frames and 80 moved the result is false; a complete run empties the log,
    // reports 0 and 0, and gives true.
    if (result != SQLITE_OK && result != SQLITE_BUSY) {
        qCWarning(hytStore) << "checkpoint failed:" << sqlite3_errmsg(handle);
        return false;
    }
    // -1, -1: no log to move.
    return logFrames == moved;
}

// Statements go first, as SQLite does not fully close a connection that still has unfinalized
// ones. The path and the source are kept, so the next use opens the file again.
void DatabaseView::close()
{
    m_statements.clear();
    finalizeRuns();
    m_current.reset();
    m_snapshot.clear();
    m_sourceReady = false;
    m_pending = Pending::None;
    if (m_opened) {
        QSqlDatabase::database(m_connection, false).close();
        m_opened = false;
    }
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
}

// Table and column names cannot be bound as parameters, so they go into the SQL text through here.
// Inner quotes are doubled: a"b becomes "a""b".
QString DatabaseView::quoted(const QString &identifier) const
{
    QString escaped = identifier;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Settles the mode and, for a table, the column names. m_sourceReady is set only on success, so a
// failed attempt is repeated at the next call.
bool DatabaseView::prepareSource()
{
    if (m_sourceReady)
        return true;
    if (!open())
        return false;
    // Keys such as "find title" do not name the table, so a statement made for the previous source
    // would otherwise be run for the new one.
    m_statements.clear();
    m_columns.clear();
    if (isSelect(m_source)) {
        m_mode = Mode::Snapshot;
        m_sourceReady = true;
        return true;
    }
    m_mode = Mode::Table;
    m_table = m_source.trimmed();
    QSqlQuery info(QSqlDatabase::database(m_connection, false));
    if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(m_table))))
        return false;
    while (info.next())
        m_columns.append(info.value(1).toString());
    // For an unknown table SQLite returns no rows rather than an error, so an empty list means
    // that there is no such table.
    if (m_columns.isEmpty())
        return false;
    m_sourceReady = true;
    return true;
}

// Here the SQL text serves as its own key.
QSqlQuery &DatabaseView::cached(const QString &sql)
{
    return cached(sql, [&sql] { return sql; });
}

// Finds and adds run once per feed item: their statements are kept under a
// short key, and their text is only built the first time.
QSqlQuery &DatabaseView::cached(const QString &key, const std::function<QString()> &sql)
{
    auto it = m_statements.find(key);
    if (it == m_statements.end()) {
        // Held by pointer, so the reference returned stays good until the cache is emptied.
        auto query = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connection, false));
        query->setForwardOnly(true);
        // A failed prepare is not reported here; it shows when the caller runs the query.
        query->prepare(sql());
        it = m_statements.emplace(key, std::move(query)).first;
    }
    return *it->second;
}

// These statements were prepared past Qt, so closing Qt's connection does not finalize them.
void DatabaseView::finalizeRuns()
{
    for (const auto &[sql, statement] : m_runs)
        sqlite3_finalize(statement);
    m_runs.clear();
}

// Compiles a text once and keeps it until close(). A text that fails is not kept and is tried
// again next time. SQLite wants the length in bytes, so 10 UTF-16 units are passed as 20.
sqlite3_stmt *DatabaseView::prepared(const QString &sql)
{
    if (const auto it = m_runs.find(sql); it != m_runs.end())
        return it->second;
    sqlite3 *handle = open() ? handleOf(QSqlDatabase::database(m_connection, false)) : nullptr;
    if (!handle)
        return nullptr;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare16_v3(handle, sql.utf16(), int(sql.size() * sizeof(char16_t)), SQLITE_PREPARE_PERSISTENT,
                             &statement, nullptr)
        != SQLITE_OK) {
        qCWarning(hytStore) << "cannot prepare:" << sql << sqlite3_errmsg(handle);
        sqlite3_finalize(statement);
        return nullptr;
    }
    m_runs.emplace(sql, statement);
    return statement;
}

// Takes a single step, so a select can only tell through gaveRow whether there is a row, not what
// it holds. The current record and the edit buffer are left alone.
bool DatabaseView::run(const QString &sql, std::initializer_list<QVariant> binds, bool *gaveRow)
{
    if (gaveRow)
        *gaveRow = false;
    sqlite3_stmt *statement = prepared(sql);
    if (!statement)
        return false;
    int index = 0;
    for (const QVariant &value : binds) {
        // SQLite numbers its parameters from 1, unlike Qt's bindValue(), which counts from 0.
        ++index;
        if (value.typeId() == QMetaType::QString) {
            // Bound where the text lies, which outlives the step; a null text is empty text, as every save stores it.
            const QString &text = *static_cast<const QString *>(value.constData());
            sqlite3_bind_text16(statement, index, text.isNull() ? u"" : reinterpret_cast<const char16_t *>(text.utf16()),
                                int(text.size() * sizeof(char16_t)), SQLITE_STATIC);
        } else if (!value.isValid() || value.isNull()) {
            sqlite3_bind_null(statement, index);
        } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(statement, index, value.toLongLong());
        } else {
            const QByteArray utf8 = value.toString().toUtf8();
            // The converted text dies at the end of this branch, so SQLite must copy it, unlike
            // the text bound in place above.
            sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
    }
    const int step = sqlite3_step(statement);
    if (gaveRow)
        *gaveRow = step == SQLITE_ROW;
    const bool ok = step == SQLITE_ROW || step == SQLITE_DONE;
    if (!ok)
        qCWarning(hytStore) << "statement failed:" << sql << sqlite3_errmsg(sqlite3_db_handle(statement));
    // Resetting ends the statement's hold on the file. Clearing then drops the pointers into the
    // caller's texts, which may be gone before the statement is used again.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

// Ignores letter case and lets find() and setValue() refuse an unknown name before it gets into an
// SQL text.
bool DatabaseView::knownColumn(const QString &column) const
{
    for (const QString &name : m_columns) {
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool DatabaseView::readOne(const QString &sql, const QList<QVariant> &binds)
{
    return readOne(cached(sql), binds);
}

// Returns whether the query ran, not whether it found something: no row means true with m_current
// empty. Callers that need the difference look at m_current.
bool DatabaseView::readOne(QSqlQuery &query, const QList<QVariant> &binds)
{
    m_current.reset();
    for (qsizetype i = 0; i < binds.size(); ++i)
        query.bindValue(int(i), bindable(binds.at(i)));
    if (!query.exec()) {
        qCWarning(hytStore) << "read failed:" << query.lastQuery() << query.lastError().text();
        return false;
    }
    if (query.next()) {
        QSqlRecord record = query.record();
        m_currentRowId = record.value(kRowIdColumn).toLongLong();
        record.remove(record.indexOf(kRowIdColumn));
        m_current = std::move(record);
    }
    // Ends the read at once; a cached query left on its row would keep a read lock on the file.
    query.finish();
    return true;
}

// An index outside the snapshot is not an error but means no current record. With 3 rows, moving
// on from index 2 leads to index 3, the end.
bool DatabaseView::positionSnapshot(qsizetype index)
{
    m_snapshotPos = index;
    if (index >= 0 && index < m_snapshot.size())
        m_current = m_snapshot.at(index);
    else
        m_current.reset();
    return true;
}

bool DatabaseView::refresh()
{
    return refreshWith({});
}

// Drops an unsaved change and starts from the first record. Values can only be bound to a select,
// so a table source with binds returns false.
bool DatabaseView::refreshWith(const QList<QVariant> &binds)
{
    m_current.reset();
    m_snapshot.clear();
    m_pending = Pending::None;
    // Makes prepareSource() read the column names again, so a changed table is noticed.
    m_sourceReady = false;
    if (!prepareSource())
        return false;
    if (m_mode == Mode::Table)
        return binds.isEmpty() && moveFirst();
    const bool read = readEach(m_source, binds, [this](const QSqlRecord &record) {
        m_snapshot.append(record);
        return true;
    });
    return read && positionSnapshot(0);
}

// The callback gets the same record object for each row, overwritten by the next. One that wants
// to keep a row must copy it, as refreshWith() does by appending it.
bool DatabaseView::readEach(const QString &select, const QList<QVariant> &binds,
                            const std::function<bool(const QSqlRecord &)> &row)
{
    QSqlRecord record;
    return readRows(select, binds, [&](const QSqlQuery &query) {
        // One record for every row: a copy a row costs more than reading it.
        if (record.isEmpty())
            record = query.record();
        for (int i = 0; i < record.count(); ++i)
            record.setValue(i, query.value(i));
        return row(record);
    });
}

// Uses a query of its own and does not move the current record. A callback that returns false ends
// the reading early, which still counts as success.
bool DatabaseView::readRows(const QString &select, const QList<QVariant> &binds,
                            const std::function<bool(const QSqlQuery &)> &row)
{
    if (!open())
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    const bool prepared = query.prepare(select);
    for (qsizetype i = 0; prepared && i < binds.size(); ++i)
        query.bindValue(int(i), bindable(binds.at(i)));
    if (!prepared || !query.exec()) {
        qCWarning(hytStore) << "query failed:" << select << query.lastError().text();
        return false;
    }
    while (query.next()) {
        if (!row(query))
            break;
    }
    return true;
}

bool DatabaseView::moveFirst()
{
    if (!prepareSource())
        return false;
    if (m_mode == Mode::Snapshot)
        return positionSnapshot(0);
    return readOne(QStringLiteral("SELECT rowid AS %1, * FROM %2 ORDER BY rowid LIMIT 1")
                       .arg(kRowIdColumn, quoted(m_table)), {});
}

// Looks for the next higher rowid, so gaps do not matter: from row 4 in a table holding 4 and 9 it
// goes to 9. Stepping past the last record returns true with no current record, and only the call
// after that returns false.
bool DatabaseView::moveNext()
{
    if (!prepareSource())
        return false;
    if (m_mode == Mode::Snapshot)
        return m_current && positionSnapshot(m_snapshotPos + 1);
    if (!m_current)
        return false;
    return readOne(QStringLiteral("SELECT rowid AS %1, * FROM %2 WHERE rowid > ? ORDER BY rowid LIMIT 1")
                       .arg(kRowIdColumn, quoted(m_table)), {m_currentRowId});
}

bool DatabaseView::moveLast()
{
    if (!prepareSource())
        return false;
    // In an empty snapshot index 0 is out of range too, which leaves no current record.
    if (m_mode == Mode::Snapshot)
        return positionSnapshot(m_snapshot.isEmpty() ? 0 : m_snapshot.size() - 1);
    return readOne(QStringLiteral("SELECT rowid AS %1, * FROM %2 ORDER BY rowid DESC LIMIT 1")
                       .arg(kRowIdColumn, quoted(m_table)), {});
}

// m_noMatch is set beforehand, so a failed query also reads as no match. The return value only
// tells whether the query ran.
bool DatabaseView::findRow(qint64 rowId)
{
    m_noMatch = true;
    m_current.reset();
    m_pending = Pending::None;
    if (!prepareSource() || m_mode != Mode::Table)
        return false;
    const bool ok = readOne(
        QStringLiteral("SELECT rowid AS %1, * FROM %2 WHERE rowid = ?").arg(kRowIdColumn, quoted(m_table)), {rowId});
    m_noMatch = !m_current.has_value();
    return ok;
}

std::optional<qint64> DatabaseView::currentRowId() const
{
    if (m_mode != Mode::Table || !m_current)
        return std::nullopt;
    return m_currentRowId;
}

bool DatabaseView::findFirst(const QString &column, const QVariant &value)
{
    return find(column, value, false);
}

bool DatabaseView::findNext(const QString &column, const QVariant &value)
{
    return find(column, value, true);
}

bool DatabaseView::find(const QString &column, const QVariant &value, bool afterCurrent)
{
    // The position is noted before m_current is reset below, because a find for the next match
    // starts behind that row.
    const bool fromCurrent = afterCurrent && m_current.has_value();
    const qsizetype snapshotFrom = fromCurrent ? m_snapshotPos + 1 : 0;
    // Rowids may be negative, so a search from the start binds the type's lowest value rather than
    // 0.
    const qint64 rowFrom = fromCurrent ? m_currentRowId : std::numeric_limits<qint64>::min();
    m_noMatch = true;
    m_current.reset();
    m_pending = Pending::None;
    // Without a current record there is no place to go on from: no match, but no error either.
    if (afterCurrent && !fromCurrent)
        return true;
    if (!prepareSource())
        return false;
    if (m_mode == Mode::Snapshot) {
        for (qsizetype i = snapshotFrom; i < m_snapshot.size(); ++i) {
            if (sameValue(m_snapshot.at(i).value(column), value)) {
                m_noMatch = false;
                return positionSnapshot(i);
            }
        }
        return true;
    }
    if (!knownColumn(column))
        return false;
    // The starting rowid is a parameter, so findFirst() and findNext() share one statement per
    // column: going on from row 7 binds 7.
    QSqlQuery &find = cached(QStringLiteral("find ") + column, [&] {
        return QStringLiteral("SELECT rowid AS %1, * FROM %2 WHERE %3 = ? AND rowid > ? ORDER BY rowid LIMIT 1")
            .arg(kRowIdColumn, quoted(m_table), quoted(column));
    });
    const bool ok = readOne(find, {value, rowFrom});
    m_noMatch = !m_current.has_value();
    return ok;
}

// Gives an invalid QVariant both without a current record and for an unknown column. Values set
// but not yet saved do not show here.
QVariant DatabaseView::value(const QString &column) const
{
    if (!m_current)
        return {};
    const int index = m_current->indexOf(column);
    return index < 0 ? QVariant() : m_current->value(index);
}

// Starts with an empty buffer, so an earlier change that was not saved is dropped.
bool DatabaseView::addNew()
{
    m_buffer.clear();
    if (!prepareSource() || m_mode != Mode::Table) {
        m_pending = Pending::None;
        return false;
    }
    m_pending = Pending::Adding;
    return true;
}

// Needs a current record of a table; m_currentRowId then tells saveEdit() which row to write.
bool DatabaseView::edit()
{
    m_buffer.clear();
    if (!prepareSource() || m_mode != Mode::Table || !m_current) {
        m_pending = Pending::None;
        return false;
    }
    m_pending = Pending::Editing;
    return true;
}

bool DatabaseView::setValue(const QString &column, const QVariant &value)
{
    if (m_pending == Pending::None || !knownColumn(column))
        return false;
    // A column set twice keeps its place and takes the last value, so it appears once in the
    // statement: "Title" and then "title" is one entry.
    for (auto &entry : m_buffer) {
        if (entry.first.compare(column, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return true;
        }
    }
    m_buffer.append({column, value});
    return true;
}

void DatabaseView::cancelUpdate()
{
    m_pending = Pending::None;
    m_buffer.clear();
}

// The pending state and the buffer are gone afterwards even if the save failed, so another try
// must begin with addNew() or edit(). Without one of these it returns false.
bool DatabaseView::update()
{
    const Pending pending = std::exchange(m_pending, Pending::None);
    bool ok = false;
    if (pending == Pending::Adding)
        ok = saveAdd();
    else if (pending == Pending::Editing)
        ok = saveEdit();
    m_buffer.clear();
    return ok;
}

// Inserts the buffered columns and leaves the rest to their defaults. The current record does not
// move to the new row.
bool DatabaseView::saveAdd()
{
    QString key = QStringLiteral("add");
    QList<QVariant> binds;
    for (const auto &[column, value] : std::as_const(m_buffer)) {
        // The key lists the columns in the order they were set, as in "add title link", so adds
        // that fill the same columns in the same order share one statement.
        key += QLatin1Char(' ') + column;
        binds.append(value);
    }
    QSqlQuery &query = cached(key, [this] {
        QStringList names, marks;
        for (const auto &entry : std::as_const(m_buffer)) {
            names.append(quoted(entry.first));
            marks.append(QStringLiteral("?"));
        }
        return names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_table))
                               : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(quoted(m_table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    });
    for (qsizetype i = 0; i < binds.size(); ++i)
        query.bindValue(int(i), bindable(binds.at(i)));
    const bool ok = query.exec();
    if (!ok)
        qCWarning(hytStore) << "save failed:" << query.lastQuery() << query.lastError().text();
    query.finish();
    return ok;
}

bool DatabaseView::saveEdit()
{
    if (!m_current)
        return false;
    // An edit that set nothing succeeds without a write.
    if (m_buffer.isEmpty())
        return true;
    QStringList sets;
    QList<QVariant> binds;
    for (const auto &[column, value] : std::as_const(m_buffer)) {
        sets.append(quoted(column) + QStringLiteral(" = ?"));
        binds.append(value);
    }
    // Comes last, to match the placeholder in the WHERE clause behind those of the columns.
    binds.append(m_currentRowId);
    QSqlQuery &query = cached(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                  .arg(quoted(m_table), sets.join(QLatin1Char(','))));
    for (qsizetype i = 0; i < binds.size(); ++i)
        query.bindValue(int(i), bindable(binds.at(i)));
    const bool ok = query.exec();
    if (!ok)
        qCWarning(hytStore) << "save failed:" << query.lastQuery() << query.lastError().text();
    query.finish();
    // Show what the database made of the save (triggers, conversions).
    const qint64 rowId = m_currentRowId;
    readOne(QStringLiteral("SELECT rowid AS %1, * FROM %2 WHERE rowid = ?").arg(kRowIdColumn, quoted(m_table)), {rowId});
    // The result is that of the write; a reread that finds nothing only leaves the view without a
    // current record.
    return ok;
}

// There is no current record afterwards, so moveNext() returns false until a move or a find sets
// one.
bool DatabaseView::remove()
{
    m_pending = Pending::None;
    if (!prepareSource() || m_mode != Mode::Table || !m_current)
        return false;
    QSqlQuery &query = cached(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(m_table)));
    query.bindValue(0, m_currentRowId);
    const bool ok = query.exec();
    if (!ok)
        qCWarning(hytStore) << "save failed:" << query.lastQuery() << query.lastError().text();
    query.finish();
    m_current.reset();
    return ok;
}

// A caller must check whether the transaction really began, since the constructor cannot return a
// failure. m_busy separates a lock held elsewhere from other errors.
DatabaseView::Transaction::Transaction(DatabaseView &view)
    : m_view(view)
{
    if (!m_view.open())
        return;
    // Immediate: the write lock is waited for here, under the busy timeout, and
    // never refused halfway through because another writer came first.
    QSqlQuery begin(QSqlDatabase::database(m_view.m_connection, false));
    m_open = begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (m_open)
        return;
    const QString code = begin.lastError().nativeErrorCode();
    m_busy = code == QLatin1String("5") || code == QLatin1String("6"); // SQLITE_BUSY, SQLITE_LOCKED
    if (m_busy)
        qCWarning(hytStore) << "the file is locked by another program:" << m_view.m_path;
}

// Leaving the scope without commit(), for instance by an early return, undoes what was written
// since the start.
DatabaseView::Transaction::~Transaction()
{
    if (m_open)
        QSqlDatabase::database(m_view.m_connection, false).rollback();
}

bool DatabaseView::Transaction::commit()
{
    if (!m_open)
        return false;
    // Cleared first, so the destructor does not roll back again: from here either the commit
    // succeeds or the rollback below ends the transaction.
    m_open = false;
    QSqlDatabase db = QSqlDatabase::database(m_view.m_connection, false);
    if (db.commit())
        return true;
    // A commit that fails leaves the transaction open: end it, or every later save would join it.
    // Qt does not keep SQLite's code of a failed commit; the connection does.
    sqlite3 *handle = handleOf(db);
    // Read before rollback(), which would replace the connection's last error code.
    const int code = handle ? sqlite3_errcode(handle) : SQLITE_ERROR;
    m_busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    qCWarning(hytStore) << "commit failed:" << m_view.m_path << db.lastError().text();
    db.rollback();
    return false;
}

} // namespace hyt
