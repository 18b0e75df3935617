#pragma once

#include "skin/SkinHandler.h"

namespace hyt {

// The flat one-pixel frames that replace sunken edges, on every class of widget:
// drawn through the style only, so it owns no group. Until they are painted
// here, frames keep the base style's look.
class FrameHandler : public SkinHandler {
};

} // namespace hyt
