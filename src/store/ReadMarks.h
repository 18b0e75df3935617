#pragma once

#include <QString>

namespace hyt {

class DatabaseView;

// Marks stored items as viewed; always through the main window's items view.
class ReadMarks {
public:
    // Sets kk to 1 on the first stored item whose link equals `link` (links are
    // not unique: only that one). No stored item with the link: nothing changes.
    static void MarkItemRead(DatabaseView &items, const QString &link);
};

} // namespace hyt
