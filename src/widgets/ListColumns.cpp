/*
 * Sets up a list's columns from one table of captions and twip widths: the count and headers
 * first, then each column's pixel width and whether it shows.
 */
#include "widgets/ListColumns.h"

#include "widgets/Twips.h"

#include <QTreeWidget>

namespace hyt {

void ListColumns::apply(QTreeWidget *list, std::initializer_list<ListColumn> columns)
{
    QStringList captions;
    for (const ListColumn &column : columns)
        captions << QString::fromUtf16(column.caption);
    list->setColumnCount(int(columns.size()));
    list->setHeaderLabels(captions);
    int index = 0;
    for (const ListColumn &column : columns) {
        list->setColumnWidth(index, Twips::px(column.widthTwips));
        // Hidden, not just narrow: a column given as 0 keeps its index, so handlers can still read
        // its text.
        list->setColumnHidden(index, column.widthTwips == 0);
        ++index;
    }
}

} // namespace hyt
