#include "widgets/UnchangedByActivation.h"

#include <QAbstractItemView>
#include <QEvent>

namespace hyt {

void UnchangedByActivation::attach(QAbstractItemView *list)
{
    if (list)
        new UnchangedByActivation(list);
}

UnchangedByActivation::UnchangedByActivation(QAbstractItemView *list)
    : QObject(list)
    , m_list(list)
{
    list->viewport()->installEventFilter(this);
}

bool UnchangedByActivation::eventFilter(QObject *, QEvent *event)
{
    const bool activation = event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate;
    return activation && m_list->palette().isEqual(QPalette::Active, QPalette::Inactive);
}

} // namespace hyt
