#include "store/ItemTable.h"

#include "store/DatabaseView.h"
#include "store/StoreFlag.h"

#include <QSqlRecord>

namespace hyt {

namespace {

const QString kTitle = QStringLiteral("bt");
const QString kLink = QStringLiteral("lj");
const QString kDate = QStringLiteral("rq");
const QString kAuthor = QStringLiteral("zz");
const QString kViewed = QStringLiteral("kk");

} // namespace

bool ItemTable::open()
{
    m_view.setRecordSource(table());
    return m_view.refresh();
}

// Pointing a view anew drops its prepared statements: only on a change, for
// a pass finds and adds through the same ones tens of thousands of times.
bool ItemTable::find(const QString &column, const QString &value)
{
    if (m_view.recordSource() != table())
        m_view.setRecordSource(table());
    return m_view.findFirst(column, value) && !m_view.noMatch();
}

std::optional<ItemTable::Item> ItemTable::findTitle(const QString &title)
{
    if (!find(kTitle, title))
        return std::nullopt;
    return Item{m_view.value(kTitle).toString(), m_view.value(kLink).toString(), m_view.value(kAuthor).toString(),
                m_view.value(kDate).toString(), StoreFlag::isOn(m_view.value(kViewed))};
}

// A pass asks and adds for every item: one statement each, prepared once and
// only bound again, that reads no row and copies no text.
bool ItemTable::hasTitle(const QString &title)
{
    bool found = false;
    return m_view.run(QStringLiteral("SELECT 1 FROM newrss WHERE bt = ? LIMIT 1"), {title}, &found) && found;
}

bool ItemTable::add(const NewItem &item)
{
    // An invalid QVariant stores NULL, which the day search tells from a day; an empty text would not be.
    const QVariant day = item.day ? QVariant(item.day->toString(Qt::ISODate)) : QVariant();
    return m_view.run(QStringLiteral("INSERT INTO newrss (lj, bt, rq, rqday, zz, id) VALUES (?, ?, ?, ?, ?, ?)"),
                      {item.link, item.title, item.date, day, item.author, item.sourceId});
}

std::optional<qint64> ItemTable::rowIdOfTitle(const QString &title)
{
    return find(kTitle, title) ? m_view.currentRowId() : std::nullopt;
}

std::optional<qint64> ItemTable::rowIdOfLink(const QString &link)
{
    return find(kLink, link) ? m_view.currentRowId() : std::nullopt;
}

bool ItemTable::markViewed(const QString &link)
{
    return find(kLink, link) && markCurrentViewed();
}

bool ItemTable::markViewed(qint64 rowId)
{
    if (m_view.recordSource() != table())
        m_view.setRecordSource(table());
    return m_view.findRow(rowId) && !m_view.noMatch() && markCurrentViewed();
}

bool ItemTable::markCurrentViewed()
{
    if (!m_view.edit())
        return false;
    m_view.setValue(kViewed, 1);
    if (m_view.update())
        return true;
    m_view.cancelUpdate();
    return false;
}

QString ItemTable::titleMatches(const QString &globPattern, QList<QVariant> &binds)
{
    binds << globPattern;
    return QStringLiteral("hyt_fold(bt) GLOB ?");
}

QString ItemTable::ofSource(const QString &sourceId, QList<QVariant> &binds)
{
    binds << sourceId;
    return QStringLiteral("id = ?");
}

// Both branches go through the index on rqday: a text naming the day has that
// day stored, one near it, or none when the reader could not read it.
QString ItemTable::onDay(const QVariant &day, const QVariant &earliest, const QVariant &latest, QList<QVariant> &binds)
{
    binds << earliest << latest << day << day << day;
    return QStringLiteral("((rqday BETWEEN ? AND ? AND (rqday = ? OR instr(rq, ?) > 0))"
                          " OR (rqday IS NULL AND instr(rq, ?) > 0))");
}

QString ItemTable::searchSelect(const QList<QString> &conditions)
{
    const QString where = conditions.isEmpty() ? QString()
                                               : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return QStringLiteral("SELECT bt, lj, zz, rq, kk FROM newrss") + where + QStringLiteral(" ORDER BY rowid");
}

ItemTable::Item ItemTable::itemOf(const QSqlRecord &record)
{
    return {record.value(0).toString(), record.value(1).toString(), record.value(2).toString(),
            record.value(3).toString(), StoreFlag::isOn(record.value(4))};
}

} // namespace hyt
