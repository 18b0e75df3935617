#pragma once

#include "feeds/NewItems.h"
#include "feeds/NewsListRow.h"
#include "feeds/RssDocument.h"
#include "store/ItemTable.h"

#include <QList>
#include <QString>

namespace hyt {

class DatabaseView;

// Stores the items of a document that are not stored yet, through one view on
// the items table (ItemTable), in one transaction per document. An item is
// known when any stored item, from any source, has its title (letter case
// ignored). Runs on the thread that owns the view.
class DocumentStore {
public:
    explicit DocumentStore(DatabaseView &items) : m_view(items), m_items(items) {}

    // The news list's rows in document order: new items as read, known ones
    // as stored. `stored`, when given, receives how many were new and stored
    // (none while another program holds the file's write lock past the wait).
    QList<NewsListRow> listDocument(const RssDocument &document, const QString &sourceId, int *stored = nullptr);
    // The NewItems rows of the new items, in document order. A row is given
    // even when storing its item failed, so the popup still shows it; but while
    // another program holds the file's write lock past the wait, nothing is
    // stored or given and `locked`, when given, is set.
    QList<NewItems::Row> collectDocument(const RssDocument &document, const QString &sourceId,
                                         const QString &sourceName, bool *locked = nullptr);

private:
    void store(const RssItem &item, const QString &sourceId);

    DatabaseView &m_view;
    ItemTable m_items;
};

} // namespace hyt
