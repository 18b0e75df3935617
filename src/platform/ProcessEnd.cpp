/*
 * Flushes C streams first, because TerminateProcess would discard whatever they still buffer.
 */
#include "platform/ProcessEnd.h"

#include <QtGlobal>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace hyt {

int ProcessEnd::now(int code)
{
    std::fflush(nullptr);
#ifdef Q_OS_WIN
    TerminateProcess(GetCurrentProcess(), UINT(code));
#endif
    return code;
}

} // namespace hyt
