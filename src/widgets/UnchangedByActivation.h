#pragma once

#include "widgets/WidgetFilter.h"

#include <QAbstractItemView>

namespace hyt {

// Keeps a list from being painted again when its window is activated or
// deactivated while its colours are the same either way: Qt's item views
// repaint their whole area on both, and a window is activated right after
// it is first shown and painted.
class UnchangedByActivation : public WidgetFilter<UnchangedByActivation, QAbstractItemView> {
public:
    explicit UnchangedByActivation(QAbstractItemView *list) : WidgetFilter(list, list->viewport()) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace hyt
