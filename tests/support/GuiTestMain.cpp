#include "platform/ProcessEnd.h"

#include <QApplication>

#include <gtest/gtest.h>

// Windows need a QApplication; tests run on Qt's offscreen platform.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return hyt::ProcessEnd::now(result);
}
