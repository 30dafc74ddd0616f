/*
 * Turns its object by kTurn, a full circle in about 69 steps.
 */
#include "weapons/spinner_gun.h"

#include "platform/core/scene_object.h"

namespace game {

void SpinnerGun::OnPhysicsStep() {
    Owner().Rotate(kTurn);
}

}  // namespace game
