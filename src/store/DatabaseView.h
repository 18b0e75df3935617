#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class QSqlDatabase;
class QSqlQuery;
struct sqlite3_stmt;

namespace hyt {

// A named query over the database file with a current row, one per data view
// of a window. Every view has a connection of its own, so a row saved through
// one view is seen by another at its next find, move or refresh.
//
// Contract:
// - The file is opened at the first refresh and must already exist: a view
//   never creates a database. A missing or unreadable file, an unknown table or
//   a failing statement makes the step fail softly: it returns false, leaves no
//   current row, and the view stays usable.
// - The record source is a table name or a complete SELECT text. A table gives
//   rows in the database's natural order and re-reads them at every move, so
//   rows may be added, edited and deleted. A SELECT gives a read-only snapshot
//   taken at refresh.
// - findFirst() compares by the column's collation (text ignores letter case)
//   with the value bound as a parameter: any text, quotes included, is found.
//   When nothing matches, noMatch() is true and there is no current row, so a
//   following edit changes nothing.
// - Each save is immediate unless a Transaction is open on the view.
// - A write another program's lock holds up waits for it, up to busyWait()
//   (five seconds, kBusyWait, unless set otherwise), before it fails.
// - Text compares by CaseFolding (Unicode case ignored) on every connection.
// - A file that cannot be opened for writing (read-only media, no rights) is
//   read as it is (immutable): finds, moves and refreshes work, every save fails.
// - A commit never moves the write-ahead log into the file unless the view
//   was given a log size to do so past (setAutoCheckpoint()), so a commit on
//   the windows' thread is never held up by a checkpoint of others' writes.
//   checkpointLog() and LogCheckpoint move the log.
class DatabaseView {
public:
    static constexpr int kBusyWait = 5000; // ms

    // The wait for another program's lock, taken by every view when it opens
    // its file; views open already keep theirs. Tests shorten it.
    static int busyWait();
    static void setBusyWait(int milliseconds);

    DatabaseView();
    ~DatabaseView();
    DatabaseView(const DatabaseView &) = delete;
    DatabaseView &operator=(const DatabaseView &) = delete;

    // Puts the store's text comparison on an open QSQLITE connection made
    // elsewhere (tools, test fixtures), before it runs any statement.
    static bool installCaseFolding(const QSqlDatabase &db);

    void setDatabaseName(const QString &filePath);
    QString databaseName() const { return m_path; }
    // A commit that leaves more than `logPages` pages in the write-ahead log
    // moves it into the file; 0 (the default) never. Taken at the next open.
    void setAutoCheckpoint(int logPages) { m_autoCheckpointPages = logPages; }
    // Moves the write-ahead log into the file without waiting for anyone: as
    // much of it as the other connections' open reads allow, and empties the
    // log when none reads it. True when the file then holds every commit (or
    // has no log, or is read as it is); a read that keeps part of the log
    // makes it false, not an error, and a later call moves the rest.
    bool checkpointLog();
    void setRecordSource(const QString &tableOrSelect);
    QString recordSource() const { return m_source; }

    // Runs the query again; the current row becomes the first row, or none.
    bool refresh();
    // refresh() of a SELECT with its positional `?` values bound, so values
    // from feeds or users never become SQL. A table source fails.
    bool refreshWith(const QList<QVariant> &binds);

    // Runs a SELECT with its `?` values bound over the view's connection and
    // hands each row to `row`, in order, until it returns false. The current
    // row and the source stay as they are.
    bool readEach(const QString &select, const QList<QVariant> &binds,
                  const std::function<bool(const QSqlRecord &)> &row);
    // readEach() handing the query itself, positioned on the row: a reader
    // of thousands of rows that knows its columns' order skips a record a row.
    bool readRows(const QString &select, const QList<QVariant> &binds,
                  const std::function<bool(const QSqlQuery &)> &row);

    // Runs one statement with its `?` values bound in order, without moving
    // the current row. It is prepared at its first run and kept with the
    // connection, so a statement run for every feed item is only bound again.
    // Text is bound as it is held (a null text as empty text), an invalid
    // QVariant as NULL. `gaveRow`, when given, tells whether it gave a row;
    // none of its columns is read. False when it cannot be prepared or fails.
    bool run(const QString &sql, std::initializer_list<QVariant> binds, bool *gaveRow = nullptr);

    bool moveFirst();
    bool moveNext();
    bool moveLast();
    // True when there is no current row (past the last row, or none at all).
    bool isEof() const { return !m_current.has_value(); }

    // The current row of a table source is the row `rowId`; no match when none is.
    bool findRow(qint64 rowId);
    // The identity (rowid) of the current row of a table source; none without one.
    std::optional<qint64> currentRowId() const;

    bool findFirst(const QString &column, const QVariant &value);
    // The next match after the current row, by the same comparison; no match
    // without a current row.
    bool findNext(const QString &column, const QVariant &value);
    bool noMatch() const { return m_noMatch; }

    // The column of the current row; an invalid QVariant without a current row
    // or for an unknown column, a null one for a NULL value.
    QVariant value(const QString &column) const;

    // Add: addNew(), setValue()..., update(). The current row does not move.
    bool addNew();
    // Edit: edit(), setValue()..., update(). Fails without a current row.
    bool edit();
    bool setValue(const QString &column, const QVariant &value);
    bool update();
    void cancelUpdate();

    // Deletes the current row; afterwards there is no current row.
    bool remove();

    // Groups the saves made through this view until commit(); rolled back when
    // destroyed uncommitted.
    class Transaction {
    public:
        explicit Transaction(DatabaseView &view);
        ~Transaction();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;
        bool commit();
        // It could not begin, or its commit could not end it: another
        // connection held the file's lock for longer than the wait for it. A
        // commit that fails rolls every save back.
        bool busy() const { return m_busy; }

    private:
        DatabaseView &m_view;
        bool m_open = false;
        bool m_busy = false;
    };

private:
    enum class Mode { Table, Snapshot };
    enum class Pending { None, Adding, Editing };

    bool open();
    bool openAs(const QString &uriQuery);
    void close();
    bool prepareSource();
    QSqlQuery &cached(const QString &sql);
    QSqlQuery &cached(const QString &key, const std::function<QString()> &sql);
    bool find(const QString &column, const QVariant &value, bool afterCurrent);
    bool readOne(const QString &sql, const QList<QVariant> &binds);
    bool readOne(QSqlQuery &query, const QList<QVariant> &binds);
    bool positionSnapshot(qsizetype index);
    bool knownColumn(const QString &column) const;
    QString quoted(const QString &identifier) const;
    bool saveAdd();
    bool saveEdit();
    sqlite3_stmt *prepared(const QString &sql);
    void finalizeRuns();

    QString m_path;
    QString m_source;
    QString m_connection;
    bool m_opened = false;
    bool m_readOnly = false;
    int m_busyWaitMs = kBusyWait;
    int m_autoCheckpointPages = 0;
    bool m_sourceReady = false;
    Mode m_mode = Mode::Table;
    QString m_table;
    QList<QString> m_columns;

    std::optional<QSqlRecord> m_current;
    qint64 m_currentRowId = 0;
    bool m_noMatch = false;

    QList<QSqlRecord> m_snapshot;
    qsizetype m_snapshotPos = 0;

    Pending m_pending = Pending::None;
    QList<std::pair<QString, QVariant>> m_buffer;

    std::map<QString, std::unique_ptr<QSqlQuery>> m_statements;
    std::map<QString, sqlite3_stmt *> m_runs;
};

} // namespace hyt
