/*
 * Advances a critically damped spring by one time step, using a rational approximation of its
 * exponential decay. The caller keeps the velocity between calls; everything else is worked out
 * afresh each time.
 */
#include "shared/damped_follow.h"

#include <algorithm>
#include <cmath>

namespace game {

engine::Vec3 DampedFollow(engine::Vec3 current, engine::Vec3 target, engine::Vec3& velocity, float smoothTime,
                          float maxSpeed, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) for x >= 0; the result stays within 0 to 1, so even a long frame cannot
    // make the spring blow up.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    engine::Vec3 change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    const float sq = change.SqrMagnitude();
    // With maxSpeed 10 and smoothTime 0.5 the spring sees at most 5 units of distance. An infinite
    // maxSpeed never enters this branch.
    if (sq > maxChange * maxChange) change = change / std::sqrt(sq) * maxChange;
    const engine::Vec3 reached = current - change;

    const engine::Vec3 temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * e;
    engine::Vec3 output = reached + (change + temp) * e;

    const engine::Vec3 toTarget = target - current;
    const engine::Vec3 past = output - target;
    // A positive dot product means the output lies beyond the real target, seen from where the
    // step began.
    if (toTarget.x * past.x + toTarget.y * past.y + toTarget.z * past.z > 0.0f) {
        output = target;
        velocity = {};
    }
    return output;
}

}  // namespace game
