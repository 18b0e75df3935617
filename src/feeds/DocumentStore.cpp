/*
 * Matches a document's items by title against the items table and adds the unknown ones, with
 * lookups and inserts inside one transaction. The two paths part when the write lock can't be had:
 * listing still answers with a row for each item, while collecting returns empty-handed so that
 * the caller can try again.
 */
#include "feeds/DocumentStore.h"

#include "feeds/ItemDate.h"
#include "store/DatabaseView.h"

namespace hyt {

void DocumentStore::store(const RssItem &item, const QString &sourceId)
{
    m_items.add({item.title, item.link, item.pubDate, item.author, sourceId, ItemDate::localDay(item.pubDate)});
}

QList<NewsListRow> DocumentStore::listDocument(const RssDocument &document, const QString &sourceId, int *stored)
{
    int added = 0;
    QList<NewsListRow> rows;
    rows.reserve(document.items.size());
    DatabaseView::Transaction transaction(m_view);
    for (const RssItem &item : document.items) {
        // With two items titled "A", the second normally finds the first just stored and adds
        // nothing; under a lock both are shown from the document and the count stays 0.
        if (const auto known = m_items.findTitle(item.title)) {
            rows.append({known->title, known->link, known->author, known->date, known->viewed});
            continue;
        }
        // Locked by another program: shown as read, stored at a later reading.
        if (!transaction.busy()) {
            store(item, sourceId);
            ++added;
        }
        rows.append({item.title, item.link, item.author, item.pubDate, false});
    }
    transaction.commit();
    if (stored)
        *stored = added;
    return rows;
}

QList<NewItems::Row> DocumentStore::collectDocument(const RssDocument &document, const QString &sourceId,
                                                    const QString &sourceName, bool *locked)
{
    Slice slice = collectSlice({{&document, sourceId, sourceName}});
    if (locked)
        *locked = slice.locked;
    // Empty only when locked, since an unlocked slice takes its first document whatever the time.
    return slice.rows.isEmpty() ? QList<NewItems::Row>() : std::move(slice.rows.first());
}

DocumentStore::Slice DocumentStore::collectSlice(const std::vector<SliceDocument> &documents,
                                                 std::chrono::milliseconds within)
{
    Slice slice;
    DatabaseView::Transaction transaction(m_view);
    if (transaction.busy()) {
        slice.locked = true;
        return slice;
    }
    // The unlimited case is kept apart because adding the largest duration to the present time
    // would overflow.
    const auto end = within == std::chrono::milliseconds::max() ? std::chrono::steady_clock::time_point::max()
                                                                : std::chrono::steady_clock::now() + within;
    for (const SliceDocument &document : documents) {
        // Checked between documents only: with 250 ms and documents of 100 ms each, three are
        // taken and the fourth is left.
        if (!slice.rows.isEmpty() && std::chrono::steady_clock::now() >= end)
            break;
        // A document with nothing new still adds an empty list, so the number of lists tells the
        // caller how many documents were taken.
        slice.rows.append(collect(document));
    }
    // A commit the lock refused stored nothing; any other failure still gives the rows, as a failed save does.
    if (!transaction.commit() && transaction.busy()) {
        // Rows kept here would be offered now and again after the retry that stores them.
        slice.rows.clear();
        slice.locked = true;
    }
    return slice;
}

QList<NewItems::Row> DocumentStore::collect(const SliceDocument &document)
{
    QList<NewItems::Row> rows;
    for (const RssItem &item : document.document->items) {
        if (m_items.hasTitle(item.title))
            continue;
        rows.append({item.title, item.link, item.pubDate, item.author, document.sourceId, document.sourceName});
        store(item, document.sourceId);
    }
    return rows;
}

} // namespace hyt
