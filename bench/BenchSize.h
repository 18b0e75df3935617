#pragma once

#include <QtGlobal>

namespace hyt::bench {

// HYT_BENCH_SHORT=1 (scripts/bench.sh --short) asks for small sizes and one
// iteration: a benchmark that breaks shows in seconds, its figures mean little.
inline bool shortRun()
{
    static const bool isShort = qEnvironmentVariableIntValue("HYT_BENCH_SHORT") != 0;
    return isShort;
}

inline int sized(int full, int small)
{
    return shortRun() ? small : full;
}

} // namespace hyt::bench
