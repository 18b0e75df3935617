#pragma once

#include "skin/SkinHandler.h"

namespace hyt {

// Progress bars. Until they are painted here, they keep the base style's look.
class ProgressHandler : public SkinHandler {
public:
    bool owns(SkinClassGroup group) const override;
};

} // namespace hyt
