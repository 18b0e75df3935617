/*
 * Swallows the list viewport's activation events while the palette's active and inactive colours
 * match; other events pass on.
 */
#include "widgets/UnchangedByActivation.h"

#include <QEvent>

namespace hyt {

bool UnchangedByActivation::eventFilter(QObject *, QEvent *event)
{
    const bool activation = event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate;
    return activation && widget()->palette().isEqual(QPalette::Active, QPalette::Inactive);
}

} // namespace hyt
