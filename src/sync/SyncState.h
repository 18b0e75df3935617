#pragma once

#include "sync/SyncService.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QVariant>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

namespace hyt {

// What the sync remembers between runs, in a SQLite file of its own beside
// the items database (sync.db beside rss.mdb), never in that database's
// tables: deleting the file forgets the account and every pairing and leaves
// the items as they are.
//
// - Every change is committed, and on disk, before its call returns: a
//   queued read mark survives the program being killed right after.
// - Setting an account other than the stored one forgets everything of the
//   old one (its ids mean nothing on another server).
// - Calls on a state that failed to open fail softly (false, nothing).
class SyncState {
public:
    // A source the sync added to the reader's list.
    struct AddedSource {
        QString address;
        qint64 serverFeedId = 0;
        bool changedHere = false;   // edited in the reader since it was added
        friend bool operator==(const AddedSource &, const AddedSource &) = default;
    };

    // The simple changes made while it lives (notes on sources, read marks
    // queued) go to disk in one commit when it ends: a pass over a thousand
    // sources waits for the disk once. Calls that commit on their own
    // (setAccount, pairPage, clearReadMarks) fail inside one.
    class Batch {
    public:
        explicit Batch(SyncState &state);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        SyncState &m_state;
        bool m_open = false;
    };

    explicit SyncState(const QString &path);
    ~SyncState();
    SyncState(const SyncState &) = delete;
    SyncState &operator=(const SyncState &) = delete;

    // sync.db in the folder of the items database at `databasePath`.
    static QString pathBeside(const QString &databasePath);

    // Opens the file, making it when missing. False when it cannot be used.
    bool open();
    bool isOpen() const { return m_open; }

    std::optional<SyncAccount> account() const;
    bool setAccount(const SyncAccount &account);

    // The highest headline id a finished walk of the pages saw; 0 at first.
    qint64 lastHeadlineId() const;
    bool setLastHeadlineId(qint64 id);

    // A walk of the headline pages above lastHeadlineId() under way: how many
    // headlines it has read and the highest id among them, so a walk cut off
    // (the program killed between two pages) goes on where it was.
    struct Walk {
        int skip = 0;
        qint64 highestId = 0;
        friend bool operator==(const Walk &, const Walk &) = default;
    };
    std::optional<Walk> walk() const;
    bool setWalk(const Walk &walk);
    // The walk is complete: its highest id becomes the last headline id.
    bool finishWalk();

    // A stored item (its rowid in the items database) and the server's id for it.
    bool pair(qint64 itemRowId, qint64 headlineId);
    // A page of the walk stored: its pairs (an item or a headline paired
    // already keeps its first partner) and the walk's progress, in one commit.
    bool pairPage(const QList<std::pair<qint64, qint64>> &pairs, const Walk &walk);
    std::optional<qint64> headlineOf(qint64 itemRowId) const;
    std::optional<qint64> itemOf(qint64 headlineId) const;

    // Read marks made here and not yet told to the server, oldest first.
    bool queueReadMark(qint64 headlineId);
    QList<qint64> queuedReadMarks() const;
    bool clearReadMarks(const QList<qint64> &headlineIds);

    bool noteAddedSource(const QString &address, qint64 serverFeedId);
    bool noteSourceChanged(const QString &address);
    bool forgetSource(const QString &address);
    QList<AddedSource> addedSources() const;

    // A source seen here and on the server at once (by its address here):
    // when one side loses it later, it was deleted there, not added here.
    struct KnownSource {
        QString address;
        qint64 serverFeedId = 0;
        friend bool operator==(const KnownSource &, const KnownSource &) = default;
    };
    bool noteKnownSource(const QString &address, qint64 serverFeedId);
    bool forgetKnownSource(const QString &address);
    QList<KnownSource> knownSources() const;

private:
    bool createTables();
    bool forgetAll();
    // One statement with its bound values; false on a closed state too.
    bool write(const QString &sql, std::initializer_list<QVariant> values);
    // The first row a statement finds; nothing on a closed state, a failure or no row.
    std::optional<QSqlQuery> firstRow(const QString &sql, std::initializer_list<QVariant> values) const;

    QString m_path;
    QString m_connection;
    bool m_open = false;
    // write()'s statements, by their text.
    QHash<QString, QSqlQuery> m_statements;
};

} // namespace hyt
