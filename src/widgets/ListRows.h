#pragma once

#include <QList>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace hyt {

// Filling and emptying a report list of thousands of rows without holding
// the event loop for all of them at once.
class ListRows {
public:
    // Rows added or freed in one turn of the event loop.
    static constexpr int kAddedPerTurn = 1000;
    // Rows added at once by an append to a list with none waiting: more than
    // a list shows, few enough that the turn that asks (a window's opening)
    // stays short.
    static constexpr int kAddedAtOnce = 100;
    static constexpr int kFreedPerTurn = 1000;

    // Builds the row at `index` of those appended; called in order, once each.
    using RowMaker = std::function<QTreeWidgetItem *(qsizetype index)>;

    // Empties the list at once; its rows are freed over the next turns of the
    // loop. Rows of append() still waiting are dropped, unbuilt ones unbuilt.
    static void clear(QTreeWidget *list);
    // Appends the rows, which the list then owns: kAddedAtOnce of them at
    // once when none wait, the rest one slice a turn, in order.
    static void append(QTreeWidget *list, const QList<QTreeWidgetItem *> &rows);
    // Appends `count` rows built by `make` as their slices go in, after any
    // still waiting: a turn builds one slice only.
    static void append(QTreeWidget *list, qsizetype count, RowMaker make);
};

} // namespace hyt
