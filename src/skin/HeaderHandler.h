#pragma once

#include "skin/SkinHandler.h"

namespace hyt {

// List headers. Until they are painted here, they keep the base style's look.
class HeaderHandler : public SkinHandler {
public:
    bool owns(SkinClassGroup group) const override;
};

} // namespace hyt
