/*
 * Waits out `time` from the first frame in a routine, then destroys its owner.
 */
#include "enemies/destroy_effect.h"

#include "platform/core/scene.h"

namespace game {

void DestroyEffect::OnFirstFrame() {
    StartRoutine("Destroying", Destroying());
}

engine::Routine DestroyEffect::Destroying() {
    co_await engine::WaitSeconds(time);
    GetScene().Destroy(&Owner());
}

}  // namespace game
