#include "widgets/ListRows.h"

#include "platform/TimeSlicer.h"

#include <QTreeWidget>

#include <utility>

namespace hyt {

namespace {

// Rows still to add: built already, or to build from `next` up to `end`.
struct Waiting {
    QList<QTreeWidgetItem *> built;
    ListRows::RowMaker make;
    qsizetype next = 0;
    qsizetype end = 0;

    qsizetype size() const { return make ? end - next : built.size(); }
};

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
        for (const Waiting &waiting : std::as_const(m_toAdd))
            qDeleteAll(waiting.built);
        qDeleteAll(m_toFree);
    }

    static PendingRows *of(QTreeWidget *list)
    {
        auto *pending = list->findChild<PendingRows *>(QStringLiteral("hyt-pending-rows"), Qt::FindDirectChildrenOnly);
        return pending ? pending : new PendingRows(list);
    }

    void clear()
    {
        for (const Waiting &waiting : std::as_const(m_toAdd))
            m_toFree += waiting.built;
        m_toAdd.clear();
        m_toFree += m_list->invisibleRootItem()->takeChildren();
        m_turns.wake();
    }

    void append(Waiting rows)
    {
        if (rows.size() == 0)
            return;
        m_toAdd.append(std::move(rows));
        if (m_toAdd.size() == 1)
            addSlice(ListRows::kAddedAtOnce);
        if (!m_toAdd.isEmpty())
            m_turns.wake();
    }

private:
    void addSlice(qsizetype most = ListRows::kAddedPerTurn)
    {
        QList<QTreeWidgetItem *> slice;
        while (!m_toAdd.isEmpty() && slice.size() < most) {
            Waiting &first = m_toAdd.first();
            const qsizetype count = std::min<qsizetype>(first.size(), most - slice.size());
            if (first.make) {
                for (const qsizetype end = first.next + count; first.next < end; ++first.next)
                    slice.append(first.make(first.next));
            } else {
                slice += first.built.first(count);
                first.built.remove(0, count);
            }
            if (first.size() == 0)
                m_toAdd.removeFirst();
        }
        m_list->addTopLevelItems(slice);
    }

    // One slice of each; true while rows wait.
    bool work()
    {
        if (!m_toAdd.isEmpty())
            addSlice();
        const qsizetype count = std::min<qsizetype>(m_toFree.size(), ListRows::kFreedPerTurn);
        qDeleteAll(m_toFree.cbegin(), m_toFree.cbegin() + count);
        m_toFree.remove(0, count);
        return !m_toAdd.isEmpty() || !m_toFree.isEmpty();
    }

    QTreeWidget *m_list;
    QList<Waiting> m_toAdd;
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
    PendingRows::of(list)->append({rows, {}, 0, 0});
}

void ListRows::append(QTreeWidget *list, qsizetype count, RowMaker make)
{
    PendingRows::of(list)->append({{}, std::move(make), 0, count});
}

} // namespace hyt
