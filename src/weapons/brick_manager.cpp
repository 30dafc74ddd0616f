/*
 * Pushes the brick's body once on the first frame, then leaves its removal to a waiting routine,
 * so nothing runs per frame.
 */
#include "weapons/brick_manager.h"

#include "platform/core/scene.h"
#include "platform/physics/physics.h"

namespace game {

void brickManager::OnFirstFrame() {
    engine::SceneObject& self = Owner();
    self.Get<engine::RigidBody>()->AddForce(self.Up() * static_cast<float>(ForceAdd));
    StartRoutine("Dist", Dist());
}

engine::Routine brickManager::Dist() {
    co_await engine::WaitSeconds(kLifetime);
    GetScene().Destroy(&Owner());
}

}  // namespace game
