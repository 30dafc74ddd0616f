// The six maps' titles and descriptions, by carousel index (map 1 is 0).
#pragma once

#include <array>
#include <string>

namespace game {

inline constexpr int kMapCount = 6;

const std::array<std::string, kMapCount>& MapTitles();
const std::array<std::string, kMapCount>& MapDescriptions();

// The map index (0..5) that a carousel number stands for, or -1 when it is not
// exactly one of 0.0 .. 5.0.
int MapIndexOf(float number);

}  // namespace game
