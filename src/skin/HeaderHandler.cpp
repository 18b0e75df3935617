#include "skin/HeaderHandler.h"

namespace hyt {

bool HeaderHandler::owns(SkinClassGroup group) const
{
    return group == SkinClassGroup::Header;
}

} // namespace hyt
