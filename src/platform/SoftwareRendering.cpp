#include "platform/SoftwareRendering.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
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

QtMessageHandler g_nextHandler = nullptr;

// OpenGL is off on purpose: Qt's note that it found none tells the user nothing.
void withoutOpenGlNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL context")))
        return;
    if (g_nextHandler)
        g_nextHandler(type, context, message);
}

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
    if (!chooseSoftware()) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return;
    }
    g_nextHandler = qInstallMessageHandler(withoutOpenGlNotes);
    // The web engine's report of the GL it found, as its context starts; QT_LOGGING_RULES still wins.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

} // namespace hyt
