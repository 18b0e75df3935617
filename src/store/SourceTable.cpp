/*
 * Lists, finds, adds, changes and deletes feed sources through the caller's view. Work on a stored
 * row starts with a find that makes it the view's current row; the reading, edit or removal then
 * applies to that row, so nothing may move the view in between. marked() leaves the view on a
 * filtered query, which is why the lookups point it back at the table first. insert() relies on
 * its callers for that.
 */
#include "store/SourceTable.h"

#include "store/DatabaseView.h"
#include "store/SourceAddress.h"
#include "store/StoreFlag.h"

#include <QSet>
#include <QSqlQuery>

namespace hyt {

namespace {

const QString kTable = QStringLiteral("rssid");
const QString kId = QStringLiteral("id"), kName = QStringLiteral("bt"), kAddress = QStringLiteral("lj");
const QString kUpdate = QStringLiteral("gx"), kDelivered = QStringLiteral("bs");
// The store's true is -1; a check box's 1 becomes -1 by trigger, so the marked are -1.
constexpr int kOn = -1, kOff = 0;
const QString kAddresses = QStringLiteral("SELECT lj FROM rssid");
// Selects all columns because current() reads its fields from the view by name.
const QString kMarked = QStringLiteral("SELECT * FROM rssid WHERE gx = -1 ORDER BY rowid");

// Pointing a view anew drops its prepared statements: only on a change.
void pointAt(DatabaseView &view, const QString &source)
{
    if (view.recordSource() != source)
        view.setRecordSource(source);
}

} // namespace

bool SourceTable::open()
{
    pointAt(m_view, kTable);
    return m_view.refresh();
}

SourceTable::Source SourceTable::current() const
{
    return {m_view.value(kId).toString(), m_view.value(kName).toString(), m_view.value(kAddress).toString(),
            m_view.value(kUpdate)};
}

// One statement for the whole table, not one a row: a thousand sources list at once.
QList<SourceTable::Source> SourceTable::all()
{
    QList<Source> sources;
    // An empty list therefore means either no sources or a table that could not be read.
    if (!open())
        return sources;
    // The column order has to match both the indexes read below and the field order of Source.
    m_view.readRows(QStringLiteral("SELECT id, bt, lj, gx FROM rssid ORDER BY rowid"), {}, [&](const QSqlQuery &row) {
        sources.append({row.value(0).toString(), row.value(1).toString(), row.value(2).toString(), row.value(3)});
        return true;
    });
    // The view ends past the last row, as a walk would leave it.
    m_view.moveLast();
    m_view.moveNext();
    return sources;
}

QList<SourceTable::Source> SourceTable::marked()
{
    QList<Source> sources;
    pointAt(m_view, kMarked);
    if (!m_view.refresh())
        return sources;
    // The step sits in the loop header, so a row skipped by continue is still passed.
    for (; !m_view.isEof(); m_view.moveNext()) {
        if (m_view.value(kId).isNull() || m_view.value(kName).isNull() || m_view.value(kAddress).isNull())
            continue;
        sources.append(current());
    }
    return sources;
}

QString SourceTable::idOfName(const QString &name)
{
    pointAt(m_view, kTable);
    if (!m_view.findFirst(kName, name) || m_view.noMatch())
        return {};
    return m_view.value(kId).toString();
}

// The store's comparison ignores case everywhere: its matches are the
// candidates, of which the first that is the same source wins.
bool SourceTable::findAddress(const QString &address)
{
    pointAt(m_view, kTable);
    for (m_view.findFirst(kAddress, address); !m_view.noMatch(); m_view.findNext(kAddress, address)) {
        if (SourceAddress::sameSource(m_view.value(kAddress).toString(), address))
            return true;
    }
    return false;
}

SourceTable::Adding SourceTable::add(const QString &name, const QString &address, bool updating)
{
    if (findAddress(address))
        return Adding::Exists;
    return insert(name, address, updating);
}

// Does not look for duplicates: add() and addAll() each do so in their own way before calling it.
SourceTable::Adding SourceTable::insert(const QString &name, const QString &address, bool updating)
{
    if (!m_view.addNew())
        return Adding::Failed;
    m_view.setValue(kName, name);
    m_view.setValue(kAddress, address);
    m_view.setValue(kUpdate, updating ? kOn : kOff);
    if (m_view.update())
        return Adding::Added;
    // Drops the unsaved new row, so that it does not stay pending in the view.
    m_view.cancelUpdate();
    return Adding::Failed;
}

SourceTable::Counts SourceTable::addAll(const QList<NewSource> &sources)
{
    Counts counts;
    // Holds the keys that sameSource() compares, so a lookup here follows the same rule as
    // findAddress() without searching the table for each new source.
    QSet<QString> known;
    const bool read = open() && m_view.readRows(kAddresses, {}, [&](const QSqlQuery &row) {
        known.insert(SourceAddress::key(row.value(0).toString()));
        return true;
    });
    // Without the full set of stored addresses duplicates would go unnoticed, so nothing is added
    // and ok stays false.
    if (!read)
        return counts;
    for (const NewSource &source : sources) {
        if (known.contains(SourceAddress::key(source.address))) {
            ++counts.existing;
            continue;
        }
        // Stops at the first failure, and rows saved before it are not taken back here: if the
        // third of three new sources fails, added is 2 and ok is false.
        if (insert(source.name, source.address, source.updating) != Adding::Added)
            return counts;
        known.insert(SourceAddress::key(source.address));
        ++counts.added;
    }
    counts.ok = true;
    return counts;
}

bool SourceTable::setUpdating(const QString &address, bool updating)
{
    // The order matters: edit() opens the row that findAddress() has just made current.
    if (!findAddress(address) || !m_view.edit())
        return false;
    m_view.setValue(kUpdate, updating ? kOn : kOff);
    if (m_view.update())
        return true;
    m_view.cancelUpdate();
    return false;
}

SourceTable::Deleting SourceTable::remove(const QString &address)
{
    // The delivered flag is read only after a successful find; before that the view may stand on
    // another row.
    if (!findAddress(address) || StoreFlag::isOn(m_view.value(kDelivered)))
        return Deleting::Refused;
    return m_view.remove() ? Deleting::Deleted : Deleting::Failed;
}

} // namespace hyt
