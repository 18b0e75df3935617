#include "support/PrivateDesktop.h"

// Tests of what the desktop sees: the display has to exist before the QApplication does.
int main(int argc, char **argv)
{
    return hyt::test::runOnPrivateDesktop(argc, argv);
}
