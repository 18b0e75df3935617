#pragma once

#include "store/SourceTable.h"
#include "sync/SyncService.h"
#include "sync/SyncState.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace hyt {

// What one pass does to make the sources here and the feeds on the server
// agree, decided from both lists and what the sync remembers; pure, so the
// rules are seen at once:
// - A source here and a feed there are the same by the reader's address rule
//   (a keyword source as the address it is requested by).
// - Both sides: carried, its items come from the server.
// - A feed there only: unsubscribed when it was known on both sides (deleted
//   here), else added here, ticked, named by its title.
// - A web source here only: when it was known on both sides it was
//   unsubscribed there, and goes here only if the sync added it and it was
//   never changed here; else it is
//   subscribed there, unless that failed already in this run.
// - Local files and sources whose subscription failed stay local.
struct SourcePlan {
    struct Pairing {
        QString address;   // here, as stored
        qint64 feedId = 0;
    };

    // Sources here with their feed there, the ticked ones carried.
    QList<Pairing> both;
    QList<ServerFeed> addHere;
    QList<QString> removeHere;
    // Known on both sides once, gone from both now or from there.
    QList<QString> forgetKnown;
    // Deleted here; forgotten as known once the server said yes.
    QList<Pairing> unsubscribe;
    // Stored addresses here; each is subscribed by its request address.
    QList<QString> subscribe;

    static SourcePlan of(const QList<ServerFeed> &feeds, const QList<SourceTable::Source> &here,
                         const QList<SyncState::KnownSource> &known, const QList<SyncState::AddedSource> &added,
                         const QSet<QString> &failedHere);

    // The address a source here is subscribed by, and compared with feeds there.
    static QString serverAddress(const QString &storedAddress);
    static QString key(const QString &address);
};

} // namespace hyt
