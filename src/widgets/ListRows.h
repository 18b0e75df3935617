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
    static constexpr int kFreedPerTurn = 1000;

    // Empties the list at once; its rows are freed over the next turns of the
    // loop. Rows of append() still waiting are dropped.
    static void clear(QTreeWidget *list);
    // Appends the rows, which the list then owns: the first slice at once, the
    // rest one slice a turn, in order.
    static void append(QTreeWidget *list, const QList<QTreeWidgetItem *> &rows);
    // Appends `count` rows that `make` makes from their index, which the list
    // then owns: each slice made as it is added, the first at once, in order.
    // Rows appended later come after these.
    using MakeRow = std::function<QTreeWidgetItem *(int index)>;
    static void append(QTreeWidget *list, int count, MakeRow make);
};

} // namespace hyt
