#include "platform/SoftwareRendering.h"

#include <QCoreApplication>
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

// True when the software path was taken.
bool chooseSoftware()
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

} // namespace

void SoftwareRendering::chooseBeforeApplication()
{
    // Without OpenGL there is no context to share.
    if (!chooseSoftware())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace hyt
