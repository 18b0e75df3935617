#include "skin/PushButtonHandler.h"

namespace hyt {

bool PushButtonHandler::owns(SkinClassGroup group) const
{
    return group == SkinClassGroup::PushButton;
}

} // namespace hyt
