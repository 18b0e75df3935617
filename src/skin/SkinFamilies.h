#pragma once

#include <memory>
#include <vector>

namespace hyt {

class SkinHandler;

// Every family of skinned controls, in the order the style asks them: the
// families of single control kinds first, the frames of every widget last.
std::vector<std::unique_ptr<SkinHandler>> SkinFamilies();

} // namespace hyt
