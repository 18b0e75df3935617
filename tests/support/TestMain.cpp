#include "platform/ProcessEnd.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// Loads, timers and the loopback server need an event loop on the test thread.
int main(int argc, char **argv)
{
    int result = 0;
    {
        QCoreApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return hyt::ProcessEnd::now(result);
}
