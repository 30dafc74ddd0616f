/*
 * Answers a trigger contact tagged "ball" by pushing the body of the object in Ball, which must be
 * set and have a RigidBody.
 */
#include "weapons/add_ball_force.h"

#include "platform/physics/physics.h"

namespace game {

void AddBallForce::Fields(engine::FieldVisitor& f) {
    f("Ball", Ball);
    f("Left", Left);
    f("Right", Right);
    f("Up", Up);
    f("Down", Down);
}

void AddBallForce::OnTriggerEnter(const engine::Contact& contact) {
    if (contact.otherTag != "ball") return;
    engine::RigidBody* body = Ball->Get<engine::RigidBody>();
    // The axes turn with the zone. Set flags add up: Right and Up together push diagonally with
    // about 707, Left and Right cancel out.
    const engine::Vec2 right = Owner().Right();
    const engine::Vec2 up = Owner().Up();
    if (Left) body->AddForce(right * -kKick);
    if (Right) body->AddForce(right * kKick);
    if (Up) body->AddForce(up * kKick);
    if (Down) body->AddForce(up * -kKick);
}

}  // namespace game
