#include "player/joystick_manager.h"

#include "battle/boolean_manager.h"
#include "player/movement_joystick.h"

namespace game {

void JoystickManager::Fields(engine::FieldVisitor& f) {
    f("Boolean", Boolean);
    f("joystickMovement", joystickMovement);
    f("playerSpeed", playerSpeed);
    f("rb", rb);
    f("Gun", Gun);
    f("GameStarting", GameStarting);
    f("rigidManager", rigidManager);
    f("anim", anim);
}

void JoystickManager::OnFrame() {
    if (Boolean->GameStart) {
        GameStarting = true;
        if (rigidManager) {
            rb = Owner().Get<engine::RigidBody>();
            rigidManager = false;
        }
    }
    if (GameStarting) {
        joystickMovement->SteerWithKeys();  // keys pressed this frame walk this frame
        anim->Play(rb->Velocity().Magnitude() > 0.0f ? kWalkState : kStandState);
        AnimatorController();
        // The whole vector drives the body: a drag exactly level with the
        // touch point walks as well as any other.
        const engine::Vec2 direction = joystickMovement->joystickVec;
        rb->SetVelocity(direction * playerSpeed);
    }
    if (!Boolean->GameStart) {
        // the battle is over: he does not walk on into the menu
        if (GameStarting) rb->SetVelocity({});
        GameStarting = false;
        rigidManager = true;
    }
}

void JoystickManager::AnimatorController() {
    const float x = joystickMovement->joystickVec.x;
    if (x == 0.0f) return;  // straight up or down, or at rest: keep facing as before
    const float side = x < 0.0f ? -1.0f : 1.0f;
    const engine::Vec3 scale = Owner().LocalScale();
    Owner().SetLocalScale({side, scale.y, scale.z});
    if (engine::SceneObject* gun = Gun.Get(); gun && gun->ActiveSelf())
        gun->SetLocalScale({side * kGunScale, kGunScale, kGunScale});
}

}  // namespace game
