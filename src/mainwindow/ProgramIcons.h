#pragma once

#include <QCursor>
#include <QIcon>

namespace hyt {

// The program's own pictures, drawn at every size they are shown at.
class ProgramIcons {
public:
    // The program's icon: its windows and the tray at rest.
    static QIcon programIcon();
    // The tray's second look while new items wait (the blink).
    static QIcon alternateIcon();
    // The hand-shaped link cursor, 32 by 32 with its hot spot at 6, 0.
    static QCursor handCursor();
};

} // namespace hyt
