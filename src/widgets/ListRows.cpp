#include "widgets/ListRows.h"

#include "platform/TimeSlicer.h"

#include <QTreeWidget>

namespace hyt {

namespace {

// The rows of one list still to add or to free; a child of the list, so
// whatever is left goes with it.
class PendingRows : public QObject {
public:
    explicit PendingRows(QTreeWidget *list)
        : QObject(list)
        , m_list(list)
        // One slice a turn: the list lays out and paints what it got between turns.
        , m_turns({}, [this] { return work(); })
    {
        setObjectName(QStringLiteral("hyt-pending-rows"));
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
        m_making = {};
        m_toFree += m_toAdd;
        m_toAdd.clear();
        m_toFree += m_list->invisibleRootItem()->takeChildren();
        m_turns.wake();
    }

    void append(const QList<QTreeWidgetItem *> &rows)
    {
        // Made rows still waiting go first: the order holds.
        makeAll();
        m_toAdd += rows;
        if (m_toAdd.size() == rows.size())
            addSlice();
        if (!m_toAdd.isEmpty())
            m_turns.wake();
    }

    void append(int count, ListRows::MakeRow make)
    {
        makeAll();
        m_making = {std::move(make), 0, count};
        if (m_toAdd.isEmpty())
            addSlice();
        if (adding())
            m_turns.wake();
    }

private:
    // Rows made from their index as they are added.
    struct Making {
        ListRows::MakeRow make;
        int next = 0;
        int count = 0;
        int left() const { return count - next; }
    };

    bool adding() const { return !m_toAdd.isEmpty() || m_making.left() > 0; }

    void makeAll()
    {
        for (; m_making.left() > 0; ++m_making.next)
            m_toAdd.append(m_making.make(m_making.next));
        m_making = {};
    }

    void addSlice()
    {
        if (m_toAdd.isEmpty() && m_making.left() > 0) {
            const int end = m_making.next + std::min(m_making.left(), ListRows::kAddedPerTurn);
            for (; m_making.next < end; ++m_making.next)
                m_toAdd.append(m_making.make(m_making.next));
        }
        const qsizetype count = std::min<qsizetype>(m_toAdd.size(), ListRows::kAddedPerTurn);
        m_list->addTopLevelItems(m_toAdd.first(count));
        m_toAdd.remove(0, count);
    }

    // One slice of each; true while rows wait.
    bool work()
    {
        if (adding())
            addSlice();
        const qsizetype count = std::min<qsizetype>(m_toFree.size(), ListRows::kFreedPerTurn);
        qDeleteAll(m_toFree.cbegin(), m_toFree.cbegin() + count);
        m_toFree.remove(0, count);
        return adding() || !m_toFree.isEmpty();
    }

    QTreeWidget *m_list;
    QList<QTreeWidgetItem *> m_toAdd;
    Making m_making;
    QList<QTreeWidgetItem *> m_toFree;
    TimeSlicer m_turns;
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

void ListRows::append(QTreeWidget *list, int count, MakeRow make)
{
    if (count > 0)
        PendingRows::of(list)->append(count, std::move(make));
}

} // namespace hyt
