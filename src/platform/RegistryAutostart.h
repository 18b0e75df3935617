#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "platform/Autostart.h"

namespace hyt {

// The logon entry as a string value of the user's Run key. The data is
// stored quoted when it holds blanks, so Windows cannot take a shorter
// prefix of the path for the program; read() gives it back unquoted.
class RegistryAutostart final : public Autostart {
public:
    Reading read(const QString &name) override;
    bool write(const QString &name, const QString &data) override;
    bool remove(const QString &name) override;
};

} // namespace hyt

#endif
