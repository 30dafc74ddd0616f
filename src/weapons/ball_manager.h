// The football: a free body that drifts under a small push turning with it
// (5 degrees a frame) and leaves whatever it hits at the speed it came with,
// mirrored about the contact normal. Enemies die of its touch (tag "ball").
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/physics.h"

namespace game {

class ballManager : public engine::Component {
    HF_COMPONENT(ballManager)
public:
    engine::Ref<engine::RigidBody> rb;  // the ball's own body, fetched on the first frame
    engine::Vec3 LastVeclocity;         // the body's velocity as read in the last frame (z = 0)
    bool CheckPos = true;               // the push is on (nothing turns it off)

    static constexpr float kPush = 2.0f;         ///< N, applied for one fixed step (added every frame)
    static constexpr float kSpinDegrees = 5.0f;  ///< degrees per frame
    static constexpr float kStill =
        0.00001f;  ///< world units per second: at or below this speed a hit stops the ball

    void Fields(engine::FieldVisitor& f) override;

    // `velocity` mirrored about the unit normal `n`, its speed kept; zero for a ball at rest.
    static engine::Vec2 Bounce(engine::Vec3 velocity, engine::Vec2 n);

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnCollisionEnter(const engine::Contact& contact) override;
};

}  // namespace game
