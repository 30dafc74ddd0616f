/*
 * Runs a routine that waits, clones the template under Pos1, waits again and starts its successor.
 */
#include "menus/infinity_manager.h"

#include "platform/core/scene.h"

namespace game {

void InfinityManager::OnFirstFrame() {
    StartRoutine("SpaweningFaces", SpaweningFaces());
}

engine::Routine InfinityManager::SpaweningFaces() {
    co_await engine::WaitSeconds(kFirstWait);
    engine::SceneObject& copy = GetScene().Clone(*Face, Pos1->Position(), Owner().Rotation());
    copy.SetParent(Pos1.Get());
    co_await engine::WaitSeconds(kRestWait);
    // The new run waits kFirstWait again, so copies come 80 + 14 = 94 seconds apart.
    StartRoutine("SpaweningFaces", SpaweningFaces());
}

}  // namespace game
