#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class QSqlRecord;

namespace hyt {

class DatabaseView;

// The items table newrss: the one place that knows its columns and its SQL.
// It works through a view the caller keeps (the main window's items view, the
// feed worker's), which it points at the table; the caller names the file and
// groups saves in the view's transactions.
//
// - Titles and links are found as the store compares text: letter case
//   ignored (CaseFolding). The first match in the store's order wins.
// - A row's identity is its rowid, which stays while the row does.
// - The viewed flag is written as 1 and never cleared.
class ItemTable {
public:
    // A stored item as the lists show it.
    struct Item {
        QString title;
        QString link;
        QString author;
        QString date;
        bool viewed = false;
    };

    struct NewItem {
        QString title;
        QString link;
        QString date;     // as the feed gives it
        QString author;
        QString sourceId;
        // The local day of `date`, which the history finds it by; none when
        // `date` is no date the reader reads.
        std::optional<QDate> day;
    };

    static QString table() { return QStringLiteral("newrss"); }

    explicit ItemTable(DatabaseView &view) : m_view(view) {}

    // Points the view at the table and reads it; false when the file or the
    // table cannot be read.
    bool open();

    // The first item stored with the title; none when none is.
    std::optional<Item> findTitle(const QString &title);
    bool hasTitle(const QString &title);
    // False when the save fails.
    bool add(const NewItem &item);

    std::optional<qint64> rowIdOfTitle(const QString &title);
    std::optional<qint64> rowIdOfLink(const QString &link);
    // Marks the first item with the link viewed (links are not unique: only
    // that one). False, and nothing changes, when none has it or the save fails.
    bool markViewed(const QString &link);
    bool markViewed(qint64 rowId);

    // The history search: conditions that each append the values of their `?`
    // to `binds`, and the select of the items that meet them all, in the
    // store's order, whose rows itemOf() reads.
    //
    // The folded title (CaseFolding) matches an SQLite GLOB pattern.
    static QString titleMatches(const QString &globPattern, QList<QVariant> &binds);
    static QString ofSource(const QString &sourceId, QList<QVariant> &binds);
    // The items of a day, `day` as yyyy-mm-dd: those whose date text contains
    // it, and those the reader read as of that day. A date text that names a
    // day is stored with a day within [earliest, latest] or with none, so the
    // search goes through the index on stored days. A null `day` finds nothing.
    static QString onDay(const QVariant &day, const QVariant &earliest, const QVariant &latest, QList<QVariant> &binds);
    static QString searchSelect(const QList<QString> &conditions);
    static Item itemOf(const QSqlRecord &record);

private:
    bool find(const QString &column, const QString &value);
    bool markCurrentViewed();

    DatabaseView &m_view;
};

} // namespace hyt
