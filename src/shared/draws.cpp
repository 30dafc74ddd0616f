#include "shared/draws.h"

#include <limits>

namespace game {

int32_t DrawInclusive(engine::Random& random, int32_t lo, int32_t hi) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    if (hi < kMax) return random.Range(lo, hi + 1);
    // hi + 1 would overflow: draw one below and shift up, or take all 32 bits.
    if (lo == kMin) return static_cast<int32_t>(random.NextU32());
    return random.Range(lo - 1, hi) + 1;
}

float DrawInclusive(engine::Random& random, float lo, float hi) {
    return random.Range(lo, hi);
}

}  // namespace game
