#include "platform/SoftwareRendering.h"

#include <QDir>
#include <QtGlobal>

namespace hyt {

namespace {

#ifdef Q_OS_LINUX
// Every GPU driver the kernel has offers a render node; software GL needs none.
bool hasGpu()
{
    return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
}
#endif

} // namespace

bool SoftwareRendering::chooseBeforeApplication()
{
#ifdef Q_OS_LINUX
    if (hasGpu() || qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        return false;
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    return true;
#else
    return false;
#endif
}

} // namespace hyt
