#pragma once

#include "platform/FetchFailure.h"

#include <QString>

namespace hyt {

// The words the sources window uses for why a source could not be read.
class FetchFailureText {
public:
    // Empty when nothing failed.
    static QString of(const FetchFailure &failure);
};

} // namespace hyt
