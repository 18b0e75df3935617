/*
 * Creates one handler per family and returns them in the order in which SkinStyle asks them, so a
 * handler's place decides who wins when two would claim the same element.
 */
#include "skin/SkinFamilies.h"

#include "skin/CheckBoxHandler.h"
#include "skin/ComboBoxHandler.h"
#include "skin/FrameHandler.h"
#include "skin/HeaderHandler.h"
#include "skin/ProgressHandler.h"
#include "skin/PushButtonHandler.h"

namespace hyt {

std::vector<std::unique_ptr<SkinHandler>> SkinFamilies()
{
    std::vector<std::unique_ptr<SkinHandler>> families;
    // Pushed one at a time because an initializer list would have to copy the unique_ptrs.
    families.push_back(std::make_unique<PushButtonHandler>());
    families.push_back(std::make_unique<CheckBoxHandler>());
    families.push_back(std::make_unique<ComboBoxHandler>());
    families.push_back(std::make_unique<HeaderHandler>());
    families.push_back(std::make_unique<ProgressHandler>());
    families.push_back(std::make_unique<FrameHandler>());
    return families;
}

} // namespace hyt
