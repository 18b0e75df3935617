/*
 * Matches a document's items by title against the stored ones and adds those that are missing.
 * Both public methods open a transaction on the shared view before the first lookup, then take the
 * items one by one: look up, store if new, and commit after the last. They differ when the write
 * lock is held elsewhere: listing still returns a row per item, while collecting returns at once
 * with none.
 */
#include "feeds/DocumentStore.h"

#include "feeds/ItemDate.h"
#include "store/DatabaseView.h"
#include "store/StoreFlag.h"

namespace hyt {

namespace {

const QString kTitle = QStringLiteral("bt");
const QString kLink = QStringLiteral("lj");
const QString kDate = QStringLiteral("rq");
const QString kAuthor = QStringLiteral("zz");
const QString kSource = QStringLiteral("id");
// Only read in this code: store() sets no value for it on a new row.
const QString kViewed = QStringLiteral("kk");

} // namespace

bool DocumentStore::findStored(const QString &title)
{
    // A hit leaves the view on the matching row, which listDocument() reads its columns from.
    return m_items.findFirst(kTitle, title) && !m_items.noMatch();
}

void DocumentStore::store(const RssItem &item, const QString &sourceId)
{
    if (!m_items.addNew())
        return;
    m_items.setValue(kLink, item.link);
    m_items.setValue(kTitle, item.title);
    m_items.setValue(kDate, item.pubDate);
    // The day query's key; an invalid QVariant stores NULL, an empty text would not.
    const auto day = ItemDate::localDay(item.pubDate);
    m_items.setValue(QStringLiteral("rqday"), day ? QVariant(day->toString(Qt::ISODate)) : QVariant());
    m_items.setValue(kAuthor, item.author);
    m_items.setValue(kSource, sourceId);
    m_items.update();
}

QList<NewsListRow> DocumentStore::listDocument(const RssDocument &document, const QString &sourceId, int *stored)
{
    int added = 0;
    QList<NewsListRow> rows;
    rows.reserve(document.items.size());
    DatabaseView::Transaction transaction(m_items);
    for (const RssItem &item : document.items) {
        if (findStored(item.title)) {
            // Read before the next lookup or store moves the view off this row.
            rows.append({m_items.value(kTitle).toString(), m_items.value(kLink).toString(),
                         m_items.value(kAuthor).toString(), m_items.value(kDate).toString(),
                         StoreFlag::isOn(m_items.value(kViewed))});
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
    DatabaseView::Transaction transaction(m_items);
    // Written on both outcomes, so a caller retrying while it is true stops once the lock is had.
    if (locked)
        *locked = transaction.busy();
    if (transaction.busy())
        return rows;
    for (const RssItem &item : document.items) {
        if (findStored(item.title))
            continue;
        // The date comes before the author here, the reverse of the NewsListRow order in
        // listDocument().
        rows.append({item.title, item.link, item.pubDate, item.author, sourceId, sourceName});
        store(item, sourceId);
    }
    transaction.commit();
    return rows;
}

} // namespace hyt
