/*
 * Starts a private desktop and enters it before the QApplication is built; if the desktop cannot
 * start, the process ends with 1 and no test runs.
 */
#include "support/PrivateDesktop.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

bool listingOnly(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return true;
    return false;
}

} // namespace

// Tests of what the desktop sees: the display has to exist before the QApplication does.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (listingOnly(argc, argv))
        return RUN_ALL_TESTS();

    // Declared before the desktop, so the folder outlives it.
    QTemporaryDir runtime;
    if (!runtime.isValid())
        return 1;
    hyt::test::PrivateDesktop desktop;
    if (!desktop.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(desktop.error()));
        return 1;
    }
    desktop.enter(runtime.path());
    // Qt requires this attribute to be set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
