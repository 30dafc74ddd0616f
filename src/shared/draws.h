// The game states its random bounds as inclusive ranges ("1 to 6"); the
// engine's integer draw excludes its upper bound. These bridge the two.
#pragma once

#include <cstdint>

#include "platform/core/random.h"

namespace game {

// Uniform lo <= n <= hi; lo when hi < lo. Valid up to INT32_MAX.
int32_t DrawInclusive(engine::Random& random, int32_t lo, int32_t hi);

// Uniform in [lo, hi], both included; hi < lo is fine.
float DrawInclusive(engine::Random& random, float lo, float hi);

}  // namespace game
