#include "weapons/ball_manager.h"

#include "platform/core/scene_object.h"

namespace game {

void ballManager::Fields(engine::FieldVisitor& f) {
    f("rb", rb);
    f("LastVeclocity", LastVeclocity);
    f("CheckPos", CheckPos);
}

engine::Vec2 ballManager::Bounce(engine::Vec3 velocity, engine::Vec2 n) {
    const engine::Vec2 v{velocity.x, velocity.y};
    const float speed = v.Magnitude();
    const engine::Vec2 d = speed > kStill ? v / speed : engine::Vec2{};
    const float along = d.x * n.x + d.y * n.y;
    return (d - n * (2.0f * along)) * speed;
}

void ballManager::OnFirstFrame() {
    rb = Get<engine::RigidBody>();
}

void ballManager::OnFrame() {
    const engine::Vec2 v = rb->Velocity();
    LastVeclocity = {v.x, v.y, 0.0f};
    if (CheckPos) rb->AddForce(Owner().Right() * kPush);
    Owner().Rotate(kSpinDegrees);
}

void ballManager::OnCollisionEnter(const engine::Contact& contact) {
    // A hit in the very first physics step comes before the first frame:
    // the ball has no velocity of record yet and stops, as one at rest would.
    engine::RigidBody* body = rb ? rb.Get() : Get<engine::RigidBody>();
    body->SetVelocity(Bounce(LastVeclocity, contact.normal));
}

}  // namespace game
