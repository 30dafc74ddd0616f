/*
 * Starts the removal timer and tilts the object once; `time` is read when the wait begins, so
 * later changes have no effect.
 */
#include "loot/destroy_items.h"

#include "platform/core/scene.h"
#include "shared/draws.h"

namespace game {

void DestroyItems::OnFirstFrame() {
    StartRoutine("destroy", destroy());
    Owner().Rotate(static_cast<float>(DrawInclusive(GetScene().Rng(), kTiltLow, kTiltHigh)));
}

engine::Routine DestroyItems::destroy() {
    co_await engine::WaitSeconds(time);
    GetScene().Destroy(&Owner());
}

}  // namespace game
