#pragma once

#include <QtGlobal>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace hyt::test {

// The test program's exit code, once its application object is gone. On
// Windows the process ends there: under Wine, after network loads, unloading
// libstdc++ can wait for ever on a lock that a thread ExitProcess ended still
// held, and the results are out by then.
inline int endTests(int result)
{
    std::fflush(nullptr);
#ifdef Q_OS_WIN
    TerminateProcess(GetCurrentProcess(), UINT(result));
#endif
    return result;
}

} // namespace hyt::test
