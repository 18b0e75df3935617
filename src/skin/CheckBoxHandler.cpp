#include "skin/CheckBoxHandler.h"

namespace hyt {

bool CheckBoxHandler::owns(SkinClassGroup group) const
{
    return group == SkinClassGroup::CheckBox || group == SkinClassGroup::OptionButton;
}

} // namespace hyt
