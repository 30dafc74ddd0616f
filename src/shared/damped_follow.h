// The damped-spring follow of the camera and the player's health display: a
// critically damped spring that reaches its target without overshooting it.
#pragma once

#include <limits>

#include "platform/core/math.h"

namespace game {

inline constexpr float kUnlimitedSpeed = std::numeric_limits<float>::infinity();

// Moves `current` towards `target`, taking about `smoothTime` seconds to get
// there (at least 0.0001). `velocity` is the spring's state: pass the same
// variable every frame. The step is at most maxSpeed × smoothTime long over
// x, y and z together. An output that would pass the target lands on it and
// stops the spring.
engine::Vec3 DampedFollow(engine::Vec3 current, engine::Vec3 target, engine::Vec3& velocity, float smoothTime,
                          float maxSpeed, float dt);

}  // namespace game
