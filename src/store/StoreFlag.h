#pragma once

#include <QVariant>

#include <cstdlib>

namespace hyt {

// A flag read from the store (kk, cs, bs, gx) counts as set when its absolute
// value is 1, so 1 and -1 both mean on; 0, NULL and anything else mean off.
class StoreFlag {
public:
    static bool isOn(const QVariant &value) { return std::abs(value.toInt()) == 1; }
};

} // namespace hyt
