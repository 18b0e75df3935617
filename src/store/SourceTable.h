#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace hyt {

class DatabaseView;

// The sources table rssid: the one place that knows its columns and its SQL.
// It works through a view the caller keeps (the windows' Data views), which
// it points at the table or at the query it needs; the caller names the file.
//
// - A source is a duplicate when its address is the same source as a stored
//   one (SourceAddress::sameSource: letter case counts in the path and query,
//   not in scheme and host); names may repeat. Finding by address (tick,
//   delete) goes by the same rule. Addresses are stored as given.
// - Sources come in the store's order.
// - Sources the program was delivered with (bs set) are never deleted.
class SourceTable {
public:
    struct Source {
        QString id;
        QString name;
        QString address;
        // The update flag as stored: -1 (a check box's 1 becomes -1) or 0.
        QVariant updateFlag;
        bool updating() const { return updateFlag.toInt() != 0; }
    };

    struct NewSource {
        QString name;
        QString address;
        bool updating = true;
    };
    struct Counts {
        bool ok = false;
        int added = 0;
        int existing = 0;
    };

    enum class Adding { Added, Exists, Failed };
    enum class Deleting { Deleted, Refused, Failed };

    explicit SourceTable(DatabaseView &view) : m_view(view) {}

    // Points the view at the table and reads it; false when the file or the
    // table cannot be read.
    bool open();

    QList<Source> all();
    // What an update pass fetches: the sources whose flag is -1 and that have
    // an id, a name and an address.
    QList<Source> marked();
    // The id of the first source named `name`; empty when none is.
    QString idOfName(const QString &name);

    // Adds a source unless its address is stored already.
    Adding add(const QString &name, const QString &address, bool updating);
    // add() for each in order, a source that came earlier in the list counting
    // as stored; in time linear in the table and the list. Not ok when a save
    // fails (the counts then say how far it got).
    Counts addAll(const QList<NewSource> &sources);
    // Sets the update flag of the first source with the address; false when
    // none has it or the save fails.
    bool setUpdating(const QString &address, bool updating);
    // Deletes the first source with the address; refused when none has it or
    // it is a delivered one.
    Deleting remove(const QString &address);

private:
    bool findAddress(const QString &address);
    Adding insert(const QString &name, const QString &address, bool updating);
    Source current() const;

    DatabaseView &m_view;
};

} // namespace hyt
