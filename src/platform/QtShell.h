#pragma once

#include "platform/Shell.h"

namespace hyt {

// The desktop's own handlers through Qt.
class QtShell final : public Shell {
public:
    bool openUrl(const QUrl &url) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
};

} // namespace hyt
