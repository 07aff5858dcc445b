#pragma once
#include <array>

namespace vh {

// The air-superiority overlay's level (0 to 5, the colour's index) of a ratio over a hex, by the
// limits in twentieths of the ratio; no enemy defence (a negative ratio) is the top level.
int airSuperiorityLevel(float ratio, const std::array<int, 5>& limits);

}  // namespace vh
