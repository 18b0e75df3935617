/*
 * Keeps the row list and its count in step, with an empty row 1 as placeholder while there are no
 * items.
 */
#include "feeds/NewItems.h"

namespace hyt {

void NewItems::reset()
{
    m_rows = QList<Row>(2);
    m_count = 0;
}

void NewItems::dropFirst(qint16 rows)
{
    if (rows <= 0)
        return;
    if (rows >= m_count) {
        reset();
        return;
    }
    m_rows.remove(1, rows);
    m_count = qint16(m_count - rows);
}

bool NewItems::append(const Row &row)
{
    if (m_count == kMaxCount)
        return false;
    ++m_count;
    // The first item fills the placeholder; appending it would put it at row 2.
    if (m_count == 1)
        m_rows[1] = row;
    else
        m_rows.append(row);
    return true;
}

QString NewItems::cell(int column, int row) const
{
    if (column < 0 || column >= kColumns || row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).at(column);
}

} // namespace hyt
