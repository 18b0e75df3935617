#include "widgets/ListRows.h"

#include <QTimer>
#include <QTreeWidget>

namespace hyt {

namespace {

// The rows of one list still to add or to free; a child of the list, so
// whatever is left goes with it.
class PendingRows : public QObject {
public:
    explicit PendingRows(QTreeWidget *list) : QObject(list), m_list(list)
    {
        setObjectName(QStringLiteral("hyt-pending-rows"));
        m_turn.setSingleShot(true);
        m_turn.setInterval(0);
        connect(&m_turn, &QTimer::timeout, this, [this] { work(); });
    }
    ~PendingRows() override
    {
        qDeleteAll(m_toAdd);
        qDeleteAll(m_toFree);
    }

    static PendingRows *of(QTreeWidget *list)
    {
        auto *pending = list->findChild<PendingRows *>(QStringLiteral("hyt-pending-rows"), Qt::FindDirectChildrenOnly);
        return pending ? pending : new PendingRows(list);
    }

    void clear()
    {
        m_toFree += m_toAdd;
        m_toAdd.clear();
        m_toFree += m_list->invisibleRootItem()->takeChildren();
        m_turn.start();
    }

    void append(const QList<QTreeWidgetItem *> &rows)
    {
        m_toAdd += rows;
        if (m_toAdd.size() == rows.size())
            addSlice();
        if (!m_toAdd.isEmpty())
            m_turn.start();
    }

private:
    void addSlice()
    {
        const qsizetype count = std::min<qsizetype>(m_toAdd.size(), ListRows::kAddedPerTurn);
        m_list->addTopLevelItems(m_toAdd.first(count));
        m_toAdd.remove(0, count);
    }

    void work()
    {
        if (!m_toAdd.isEmpty())
            addSlice();
        const qsizetype count = std::min<qsizetype>(m_toFree.size(), ListRows::kFreedPerTurn);
        qDeleteAll(m_toFree.cbegin(), m_toFree.cbegin() + count);
        m_toFree.remove(0, count);
        if (!m_toAdd.isEmpty() || !m_toFree.isEmpty())
            m_turn.start();
    }

    QTreeWidget *m_list;
    QList<QTreeWidgetItem *> m_toAdd;
    QList<QTreeWidgetItem *> m_toFree;
    QTimer m_turn;
};

} // namespace

void ListRows::clear(QTreeWidget *list)
{
    PendingRows::of(list)->clear();
}

void ListRows::append(QTreeWidget *list, const QList<QTreeWidgetItem *> &rows)
{
    PendingRows::of(list)->append(rows);
}

} // namespace hyt
