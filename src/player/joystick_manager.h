// On the player: while a battle runs, drives the player's physics body from
// the joystick's direction, plays the walk or stand animation, and turns the
// player (and the gun) to face left or right.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/render/animator.h"

namespace game {

class BooleanManager;
class movementJoystick;

class JoystickManager : public engine::Component {
    HF_COMPONENT(JoystickManager)
public:
    engine::Ref<BooleanManager> Boolean;
    engine::Ref<movementJoystick> joystickMovement;
    float playerSpeed = 0.0f;           ///< world units per second
    engine::Ref<engine::RigidBody> rb;  // the player's own body, looked up at each battle's start
    engine::Ref<engine::SceneObject> Gun;
    bool GameStarting = false;  // movement is live
    bool rigidManager = true;   // the body is still to be looked up for this battle
    engine::Ref<engine::Animator> anim;

    // Animator states.
    static constexpr const char* kWalkState = "CharacterBody";
    static constexpr const char* kStandState = "0";
    // The gun's size on the player, mirrored with him.
    static constexpr float kGunScale = 0.2446888f;

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnFrame() override;

private:
    void AnimatorController();
};

}  // namespace game
