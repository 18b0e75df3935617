#pragma once

#include "feeds/NewItems.h"
#include "feeds/NewsListRow.h"
#include "feeds/RssDocument.h"
#include "store/ItemTable.h"

#include <QList>
#include <QString>

#include <chrono>
#include <vector>

namespace hyt {

class DatabaseView;

// Stores the items of a document that are not stored yet, through one view on
// the items table (ItemTable): a document shown in one transaction, the
// documents a pass collects a slice at a time, in one transaction each. An
// item is known when any stored item, from any source, has its title (letter
// case ignored), one stored earlier in the same slice included. Runs on the
// thread that owns the view.
class DocumentStore {
public:
    // One source's document in a slice.
    struct SliceDocument {
        const RssDocument *document = nullptr;
        QString sourceId;
        QString sourceName;
    };
    struct Slice {
        // The NewItems rows of each document taken, in the slice's order, each
        // as collectDocument() gives them. Whole documents only.
        QList<QList<NewItems::Row>> rows;
        // Another program held the file's lock past the wait: nothing was
        // stored or taken.
        bool locked = false;
    };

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
    // collectDocument() for the documents of a slice, in order, in one
    // transaction: all that it takes are stored, or, locked, none. Once
    // `within` has passed it takes no further document, so a slice never
    // holds the file for long; it takes the first one in any case.
    Slice collectSlice(const std::vector<SliceDocument> &documents,
                       std::chrono::milliseconds within = std::chrono::milliseconds::max());

private:
    void store(const RssItem &item, const QString &sourceId);
    QList<NewItems::Row> collect(const SliceDocument &document);

    DatabaseView &m_view;
    ItemTable m_items;
};

} // namespace hyt
