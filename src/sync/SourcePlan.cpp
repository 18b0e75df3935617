/*
 * Compares the two lists by address key and sorts every difference into one of the plan's lists,
 * changing nothing itself. It first indexes what is here, known and added, then goes through the
 * feeds there, then the sources here, and last the known sources that neither side has any more.
 */
#include "sync/SourcePlan.h"

#include "feeds/KeywordFeed.h"
#include "store/SourceAddress.h"

namespace hyt {

QString SourcePlan::serverAddress(const QString &storedAddress)
{
    return KeywordFeed::requestAddress(storedAddress);
}

QString SourcePlan::key(const QString &address)
{
    return SourceAddress::key(serverAddress(address));
}

SourcePlan SourcePlan::of(const QList<ServerFeed> &feeds, const QList<SourceTable::Source> &here,
                          const QList<SyncState::KnownSource> &known, const QList<SyncState::AddedSource> &added,
                          const QSet<QString> &failedHere)
{
    SourcePlan plan;
    // Holds pointers into `here`, which outlives this call. Of two sources with the same key the
    // later one wins.
    QHash<QString, const SourceTable::Source *> hereByKey;
    for (const SourceTable::Source &source : here)
        hereByKey.insert(key(source.address), &source);
    QHash<QString, qint64> knownByKey;
    QHash<qint64, QString> knownFeeds;
    for (const SyncState::KnownSource &source : known) {
        knownByKey.insert(key(source.address), source.serverFeedId);
        knownFeeds.insert(source.serverFeedId, source.address);
    }
    QHash<QString, bool> addedChanged;
    for (const SyncState::AddedSource &source : added)
        addedChanged.insert(key(source.address), source.changedHere);

    QSet<QString> there;
    for (const ServerFeed &feed : feeds) {
        const QString feedKey = SourceAddress::key(feed.address);
        there.insert(feedKey);
        // The address is tried first, the remembered feed id second. With feed 7 known and its
        // source gone from here, feed 7 is unsubscribed; a feed with an unknown id is added here.
        if (const auto it = hereByKey.constFind(feedKey); it != hereByKey.cend())
            plan.both.append({(*it)->address, feed.id});
        else if (knownFeeds.contains(feed.id))
            plan.unsubscribe.append({knownFeeds.value(feed.id), feed.id});
        else
            plan.addHere.append(feed);
    }
    for (const SourceTable::Source &source : here) {
        const QString sourceKey = key(source.address);
        if (there.contains(sourceKey) || !SourceAddress::isWeb(source.address))
            continue;
        if (knownByKey.contains(sourceKey)) {
            plan.forgetKnown.append(source.address);
            const auto it = addedChanged.constFind(sourceKey);
            // Removal needs a note that the sync added the source and that it was not changed
            // since; without such a note the source stays here.
            if (it != addedChanged.cend() && !*it)
                plan.removeHere.append(source.address);
        } else if (!failedHere.contains(sourceKey)) {
            plan.subscribe.append(source.address);
        }
    }
    // A known source gone from both sides is forgotten; one whose feed is
    // still there waits for its unsubscription.
    QSet<qint64> unsubscribing;
    for (const Pairing &pairing : plan.unsubscribe)
        unsubscribing.insert(pairing.feedId);
    // Known sources still here but gone there were forgotten in the loop above, so none is listed
    // twice.
    for (const SyncState::KnownSource &source : known) {
        if (!hereByKey.contains(key(source.address)) && !unsubscribing.contains(source.serverFeedId))
            plan.forgetKnown.append(source.address);
    }
    return plan;
}

} // namespace hyt
