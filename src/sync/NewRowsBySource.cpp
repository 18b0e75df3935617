/*
 * Sorts each page's rows into one list of chunks per source, then reads those lists back to front
 * so that the oldest page comes out first. setOrder() starts afresh and drops rows kept before it.
 */
#include "sync/NewRowsBySource.h"

#include <utility>

namespace hyt {

void NewRowsBySource::setOrder(const QHash<QString, int> &order)
{
    m_order = order;
    // One list more than there are sources: with three, lists 0 to 2 are theirs and list 3 takes
    // the rows of unknown sources.
    m_bySource.assign(std::size_t(order.size()) + 1, {});
    m_pages = 0;
    m_source = m_chunk = 0;
    m_row = 0;
}

void NewRowsBySource::addPage(QList<NewItems::Row> rows)
{
    if (m_bySource.empty())
        m_bySource.resize(1);
    const int page = m_pages++;
    const int outside = int(m_bySource.size()) - 1;
    for (NewItems::Row &row : rows) {
        std::vector<Chunk> &chunks = m_bySource[std::size_t(m_order.value(row[NewItems::SourceId], outside))];
        if (chunks.empty() || chunks.back().page != page)
            chunks.push_back({page, {}});
        chunks.back().rows.append(std::move(row));
    }
}

const NewItems::Row *NewRowsBySource::next()
{
    while (m_source < m_bySource.size()) {
        std::vector<Chunk> &chunks = m_bySource[m_source];
        if (m_chunk >= chunks.size()) {
            // Swapping with an empty vector releases the memory, which clear() would keep
            // reserved.
            std::vector<Chunk>().swap(chunks);
            ++m_source;
            m_chunk = 0;
            m_row = 0;
            continue;
        }
        // The oldest page came last.
        QList<NewItems::Row> &rows = chunks[chunks.size() - 1 - m_chunk].rows;
        if (m_row >= rows.size()) {
            // Freed as it is passed: a hundred thousand at once would hold the loop.
            rows = {};
            ++m_chunk;
            m_row = 0;
            continue;
        }
        return &rows[m_row++];
    }
    return nullptr;
}

} // namespace hyt
