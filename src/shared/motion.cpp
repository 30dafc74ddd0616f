/*
 * Stateless geometry for movers: a bounded step, a heading and an arrival test, which callers such
 * as the homing bolt combine each frame.
 */
#include "shared/motion.h"

#include <cmath>

namespace game {

engine::Vec3 StepTowards(engine::Vec3 current, engine::Vec3 target, float maxStep) {
    const engine::Vec3 d = target - current;
    const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
    // The zero test prevents a division by zero below. The sign test is needed because squaring
    // hides it: at distance 1 a maxStep of -2 would otherwise land on the target instead of moving
    // 2 units away.
    if (sq == 0.0f || (maxStep >= 0.0f && sq <= maxStep * maxStep)) return target;
    const float dist = std::sqrt(sq);
    return current + d / dist * maxStep;
}

engine::Vec2 StepTowards(engine::Vec2 current, engine::Vec2 target, float maxStep) {
    const engine::Vec2 d = target - current;
    const float sq = d.x * d.x + d.y * d.y;
    if (sq == 0.0f || (maxStep >= 0.0f && sq <= maxStep * maxStep)) return target;
    const float dist = std::sqrt(sq);
    return current + d / dist * maxStep;
}

float AimAngleDegrees(engine::Vec3 from, engine::Vec3 to) {
    return std::atan2(to.y - from.y, to.x - from.x) * engine::kRadToDeg;
}

// Compares squares to avoid a root; a mover that StepTowards has landed exactly on its target
// passes.
bool HasArrived(engine::Vec3 position, engine::Vec3 target) {
    const engine::Vec3 d = target - position;
    return d.x * d.x + d.y * d.y + d.z * d.z < kArrivalSqrDistance;
}

}  // namespace game
