#pragma once

#include "feeds/NewItems.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstddef>
#include <vector>

namespace hyt {

// The new rows of a sync pass, kept source by source as its pages come, and
// handed out in the order a pass lists fetched items: source by source in the
// pass's order, each source's oldest first. Pages come newest first, each
// page's rows oldest first. Rows of a source outside the order come last.
// Keeping a page costs its own rows only, however many came before.
class NewRowsBySource {
public:
    // The sources' ids, by their place in the pass's order (0 first).
    void setOrder(const QHash<QString, int> &order);
    void addPage(QList<NewItems::Row> rows);

    // The next row in order, or null when all were handed out; valid until
    // the next call. The rows passed are freed as it goes.
    const NewItems::Row *next();

private:
    struct Chunk {
        int page = 0;
        QList<NewItems::Row> rows;
    };

    QHash<QString, int> m_order;
    // A source's chunks, newest page first.
    std::vector<std::vector<Chunk>> m_bySource;
    int m_pages = 0;
    // Where next() is: a source, its chunk counted from the oldest, a row.
    std::size_t m_source = 0;
    std::size_t m_chunk = 0;
    qsizetype m_row = 0;
};

} // namespace hyt
