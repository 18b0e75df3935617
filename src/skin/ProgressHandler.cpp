#include "skin/ProgressHandler.h"

namespace hyt {

bool ProgressHandler::owns(SkinClassGroup group) const
{
    return group == SkinClassGroup::ProgressBar;
}

} // namespace hyt
