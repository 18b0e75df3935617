#pragma once

#include "platform/Autostart.h"

#include <QString>

namespace hyt {

// What the logon entry must hold for this executable, and when to offer it.
class AutostartSettings {
public:
    // The executable's file name without its extension.
    static QString valueName(const QString &executablePath);
    // The executable's folder + "/" + valueName (+ ".exe" on Windows).
    static QString expectedData(const QString &executablePath);
    // Present with exactly the expected data, character for character.
    static bool isSet(const Autostart::Reading &reading, const QString &executablePath);
    // Ask at start: the entry is missing or names something else; not when
    // reading it failed for another reason.
    static bool shouldOffer(const Autostart::Reading &reading, const QString &executablePath);
};

} // namespace hyt
