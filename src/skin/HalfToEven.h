#pragma once

#include <cmath>

namespace hyt {

// Half of n, rounded to the nearest whole number, halves to the even neighbour
// (5 gives 2, 7 gives 4): how the skin centres every piece.
inline constexpr int HalfToEven(int n)
{
    const int down = (n >= 0 ? n : n - 1) / 2; // floor(n / 2)
    if (n % 2 == 0)
        return down;
    return down % 2 == 0 ? down : down + 1;
}

// A length rounded to the nearest whole number, halves to the even neighbour.
inline int RoundToEven(double value)
{
    return int(std::nearbyint(value));
}

} // namespace hyt
