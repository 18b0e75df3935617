#pragma once

#include "platform/Autostart.h"
#include "platform/MessageBoxes.h"

#include <QString>

class QWidget;

namespace hyt {

// The offer to start at logon, made once a few seconds after each start.
class AutostartPrompt {
public:
    static const QString question;
    static const QString title;

    // Asks when the entry is missing or names something else; Yes writes the
    // entry for this executable. Backend failures stay silent.
    static void run(Autostart &autostart, const QString &executablePath, MessageBoxes &boxes,
                    QWidget *parent = nullptr);
};

} // namespace hyt
