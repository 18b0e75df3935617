#pragma once

#include <initializer_list>

class QTreeWidget;

namespace hyt {

// One column of a list: its header and its design width in twips. A column of
// width 0 is hidden and carries data for the handlers.
struct ListColumn {
    const char16_t *caption;
    int widthTwips;
};

class ListColumns {
public:
    static void apply(QTreeWidget *list, std::initializer_list<ListColumn> columns);
};

} // namespace hyt
