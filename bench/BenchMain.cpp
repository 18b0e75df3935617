#include <benchmark/benchmark.h>

#if HYT_BENCH_DESKTOP
#include "platform/SoftwareRendering.h"
#include "support/PrivateDesktop.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#elif defined(HYT_BENCH_WIDGETS)
#include <QApplication>
#else
#include <QCoreApplication>
#endif

// Loads, timers and the loopback servers need an event loop on this thread.
int main(int argc, char **argv)
{
#if HYT_BENCH_DESKTOP
    // Windows are measured on a private X desktop, entered before the application exists;
    // web engine flags the caller names win over the desktop's.
    const bool ownFlags = qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS");
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    QTemporaryDir runtime;
    hyt::test::PrivateDesktop desktop;
    if (!runtime.isValid() || !desktop.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(desktop.error()));
        return 1;
    }
    desktop.enter(runtime.path());
    if (ownFlags)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    // The program's own choice of renderer, as it makes it.
    hyt::SoftwareRendering::chooseBeforeApplication();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
#elif defined(HYT_BENCH_WIDGETS)
    // Windows are measured on Qt's offscreen platform unless another is named.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
