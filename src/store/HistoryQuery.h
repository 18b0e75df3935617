#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlRecord;

namespace hyt {

class DatabaseView;

// The history window's search of the stored items (ItemTable), by title text,
// source and day, as a SELECT with `?` placeholders and the values to bind to
// them. Rows come in the store's order; rowOf() reads them.
//
// - Title: the items whose title contains the pattern, letter case ignored.
//   In the pattern `*` is any run, `?` one character, `#` one digit, `[..]`
//   and `[!..]` a set or its complement (ranges like a-z allowed); an empty
//   title is no condition.
// - Source: the items of exactly that source id; an empty id is no condition.
// - Day: the items whose date text contains the day as yyyy-mm-dd, or whose
//   date, read as a date, falls on that day in local time.
class HistoryQuery {
public:
    HistoryQuery(const QString &titlePattern, const QString &sourceId, const QDate &day);

    const QString &selectText() const { return m_select; }
    const QList<QVariant> &binds() const { return m_binds; }

    // Points `items` at the selection and runs it.
    bool run(DatabaseView &items) const;

    // A found item as the history lists it.
    struct Row {
        QStringList texts;   // title, link, author, date
        bool viewed = false;
    };
    // A row of the selection.
    static Row rowOf(const QSqlRecord &record);

    // The title pattern as an SQLite GLOB pattern over the case-folded title
    // (the store's hyt_fold).
    static QString globPattern(const QString &titlePattern);

private:
    QString m_select;
    QList<QVariant> m_binds;
};

} // namespace hyt
