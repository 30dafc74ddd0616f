// Movement helpers shared by everything that walks, flies or aims. All maths
// is single precision, like the fields it works on.
#pragma once

#include "platform/core/math.h"

namespace game {

// Moves `current` up to `maxStep` towards `target`, landing exactly on the
// target when it is within reach. A negative maxStep moves away from it.
engine::Vec3 StepTowards(engine::Vec3 current, engine::Vec3 target, float maxStep);
engine::Vec2 StepTowards(engine::Vec2 current, engine::Vec2 target, float maxStep);

// Heading from `from` to `to` in degrees, counter-clockwise from +x, in
// [-180, 180]; 0 when the points coincide. z is ignored.
float AimAngleDegrees(engine::Vec3 from, engine::Vec3 to);

// Squared distance (x, y and z) under 1e-5 squared. A target off the z = 0
// plane is therefore never reached by a mover that stays on it.
bool HasArrived(engine::Vec3 position, engine::Vec3 target);

inline constexpr float kArrivalSqrDistance = 9.9999994e-11f;

}  // namespace game
