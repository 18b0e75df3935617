#pragma once

#include <QList>
#include <QString>

#include <array>

namespace hyt {

// The items stored by the latest passes, waiting for the popup: rows 1..count
// (row 0 is never written), six text columns each. The count is 16 bits wide,
// so the table stops growing at 32767 rows; callers go on storing regardless.
class NewItems {
public:
    enum Column { Title = 0, Link = 1, Date = 2, Author = 3, SourceId = 4, SourceName = 5 };
    static constexpr int kColumns = 6;
    static constexpr qint16 kMaxCount = 32767;
    using Row = std::array<QString, kColumns>;

    NewItems() { reset(); }

    // Back to rows 0 and 1, both empty, and a count of 0.
    void reset();
    // Rows 1..`rows` go and the rest move up to row 1; all of them go when
    // `rows` is the count or more.
    void dropFirst(qint16 rows);
    // False, and nothing changes, when the table is full.
    bool append(const Row &row);

    qint16 count() const { return m_count; }
    // The last row index: the count when there is a row, else 1.
    int upperRow() const { return int(m_rows.size()) - 1; }
    // Empty text outside the table.
    QString cell(int column, int row) const;

private:
    QList<Row> m_rows;
    qint16 m_count = 0;
};

} // namespace hyt
