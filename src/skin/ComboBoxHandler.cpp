#include "skin/ComboBoxHandler.h"

namespace hyt {

bool ComboBoxHandler::owns(SkinClassGroup group) const
{
    return group == SkinClassGroup::ComboBox || group == SkinClassGroup::DriveList || group == SkinClassGroup::DropDownList || group == SkinClassGroup::DataList;
}

} // namespace hyt
