#pragma once

#include "skin/SkinHandler.h"

namespace hyt {

// Push buttons.
class PushButtonHandler : public SkinHandler {
public:
    bool owns(SkinClassGroup group) const override;
};

} // namespace hyt
