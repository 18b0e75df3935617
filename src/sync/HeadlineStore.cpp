/*
 * Writes a page of headlines to the items table, then records in the sync state which row belongs
 * to which headline. The two sides have transactions of their own: the items are committed first,
 * the pairs and the walk's progress after. If the second write fails, the same page can be stored
 * again, because its titles are then found and paired instead of being added twice.
 */
#include "sync/HeadlineStore.h"

#include "feeds/ItemDate.h"
#include "store/DatabaseView.h"
#include "store/ItemTable.h"

#include <utility>

namespace hyt {

QString HeadlineStore::dateText(const QDateTime &updated)
{
    return updated.isValid() ? updated.toString(Qt::RFC2822Date) : QString();
}

// Works from the pairs already recorded, so a headline without one is passed over. False means a
// held write lock or a failed commit alike.
bool HeadlineStore::markRead(const QList<Headline> &page)
{
    ItemTable items(m_items);
    DatabaseView::Transaction transaction(m_items);
    if (transaction.busy())
        return false;
    for (const Headline &headline : page) {
        if (headline.unread)
            continue;
        if (const std::optional<qint64> row = m_state.itemOf(headline.id))
            items.markViewed(*row);
    }
    return transaction.commit();
}

HeadlineStore::Stored HeadlineStore::store(const QList<Headline> &page, const QHash<qint64, Target> &targets,
                                           const SyncState::Walk &walk)
{
    Stored stored;
    ItemTable items(m_items);
    QList<std::pair<qint64, qint64>> pairs;
    {
        DatabaseView::Transaction transaction(m_items);
        if (transaction.busy()) {
            stored.locked = true;
            return stored;
        }
        // The server pages newest first; NewItems lists a source's items in the order they came.
        for (auto it = page.crbegin(); it != page.crend(); ++it) {
            const Headline &headline = *it;
            std::optional<qint64> row = m_state.itemOf(headline.id);
            if (!row) {
                const auto target = targets.constFind(headline.feedId);
                if (target == targets.cend())
                    continue;
                row = items.rowIdOfTitle(headline.title);
                if (!row) {
                    const QString date = dateText(headline.updated);
                    items.add({headline.title, headline.link, date, headline.author, target->sourceId,
                               ItemDate::localDay(date)});
                    // The new row is looked up again by its title because the pair needs its row
                    // id.
                    row = items.rowIdOfTitle(headline.title);
                    ++stored.stored;
                    if (headline.unread) {
                        stored.rows.append({headline.title, headline.link, date, headline.author, target->sourceId,
                                            target->sourceName});
                    }
                }
                // Two headlines of one page with the same title list the same row twice;
                // pairPage() ignores the second pair.
                if (row)
                    pairs.append({*row, headline.id});
            }
            if (row && !headline.unread)
                items.markViewed(*row);
        }
        if (!transaction.commit()) {
            stored.failed = true;
            // Rows whose commit failed must not be announced as new items.
            stored.rows.clear();
            return stored;
        }
    }
    stored.failed = !m_state.pairPage(pairs, walk);
    return stored;
}

} // namespace hyt
