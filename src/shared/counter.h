// Counters that a player sees or keeps (coins, gems, flash energy, levels,
// kills) stop at the top of their range: one more coin at 2,147,483,647
// leaves 2,147,483,647, never a negative number.
#pragma once

#include <cstdint>
#include <limits>

namespace game {

inline constexpr int32_t kCounterCeiling = std::numeric_limits<int32_t>::max();

// value + amount (amount >= 0), held at the ceiling.
constexpr int32_t CountUp(int32_t value, int32_t amount = 1) {
    return value > kCounterCeiling - amount ? kCounterCeiling : value + amount;
}

// A counter read back from the store. The game never stores a negative
// count, so one can only come from a save that wrapped past the ceiling
// (older versions added without a limit): it reads as the ceiling it passed.
constexpr int32_t StoredCount(int32_t value) {
    return value < 0 ? kCounterCeiling : value;
}

}  // namespace game
