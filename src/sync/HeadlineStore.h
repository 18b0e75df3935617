#pragma once

#include "feeds/NewItems.h"
#include "sync/SyncService.h"
#include "sync/SyncState.h"

#include <QHash>
#include <QList>
#include <QString>

namespace hyt {

class DatabaseView;

// Stores one page of the server's headlines the road fetched items take: an
// item whose title is stored already (any source, letter case ignored) is not
// stored again but paired with the stored row; a headline read on the server
// marks its item viewed here (never the other way). Runs on the feed worker,
// over the worker's own view on the items table and a sync state of its own.
class HeadlineStore {
public:
    // The source here a server feed's headlines go to.
    struct Target {
        QString sourceId;
        QString sourceName;
    };
    struct Stored {
        // The new unread items, oldest first: for NewItems.
        QList<NewItems::Row> rows;
        int stored = 0;
        // Another program held the items file's write lock past the wait:
        // nothing was stored and the walk did not move.
        bool locked = false;
        bool failed = false;
    };

    HeadlineStore(DatabaseView &items, SyncState &state) : m_items(items), m_state(state) {}

    // Headlines of feeds without a target are passed over. `walk` is the
    // walk's progress once this page is stored, recorded with its pairs.
    Stored store(const QList<Headline> &page, const QHash<qint64, Target> &targets, const SyncState::Walk &walk);

    // Marks viewed the paired items of the headlines read on the server.
    bool markRead(const QList<Headline> &page);

    // The text a stored item's date has: the form feeds give.
    static QString dateText(const QDateTime &updated);

private:
    DatabaseView &m_items;
    SyncState &m_state;
};

} // namespace hyt
