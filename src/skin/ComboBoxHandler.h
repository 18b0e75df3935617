#pragma once

#include "skin/SkinHandler.h"

namespace hyt {

// Combo boxes (with the date box, which Qt draws as one) and their drop-down lists. Until they are painted here, they keep the base style's look.
class ComboBoxHandler : public SkinHandler {
public:
    bool owns(SkinClassGroup group) const override;
};

} // namespace hyt
