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
    QList<NewItems::Row> rows;
    DatabaseView::Transaction transaction(m_view);
    if (locked)
        *locked = transaction.busy();
    if (transaction.busy())
        return rows;
    for (const RssItem &item : document.items) {
        if (m_items.hasTitle(item.title))
            continue;
        rows.append({item.title, item.link, item.pubDate, item.author, sourceId, sourceName});
        store(item, sourceId);
    }
    transaction.commit();
    return rows;
}

} // namespace hyt
