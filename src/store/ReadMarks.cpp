/*
 * Marks an item as viewed by finding its row, opening it for editing and saving the flag; a failed
 * find or edit ends it silently.
 */
#include "store/ReadMarks.h"

#include "store/DatabaseView.h"

namespace hyt {

void ReadMarks::MarkItemRead(DatabaseView &items, const QString &link)
{
    if (!items.findFirst(QStringLiteral("lj"), link) || items.noMatch())
        return;
    if (!items.edit())
        return;
    items.setValue(QStringLiteral("kk"), 1);
    items.update();
}

} // namespace hyt
