#pragma once

#include "skin/SkinHandler.h"

namespace hyt {

// Check boxes and option buttons. Until they are painted here, they keep the base style's look.
class CheckBoxHandler : public SkinHandler {
public:
    bool owns(SkinClassGroup group) const override;
};

} // namespace hyt
