/*
 * Fades the blade with one routine per cycle: it waits, fades out, waits, fades in and starts the
 * next. OnFirstFrame and OnEnable both enter through StartFading.
 */
#include "weapons/spiner_manager.h"

#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/render/animator.h"

namespace game {

void SpinerManager::OnFirstFrame() {
    firstFrameDone_ = true;
    StartFading();
}

void SpinerManager::OnEnable() {
    if (!firstFrameDone_) return;
    // A blade switched off while faded would come back invisible and harmless.
    if (!Routines().empty()) return;
    Owner().Get<engine::Animator>()->Play("FadeIn");
    SetTouchable(true);
    StartFading();
}

void SpinerManager::OnFrame() {
    Owner().Rotate(kTurn);
}

void SpinerManager::StartFading() {
    // A cycle already listed is kept, so two never work the same blade.
    if (!Routines().empty()) return;
    StartRoutine("CheckingSize", CheckingSize());
}

void SpinerManager::SetTouchable(bool touchable) {
    Owner().Get<engine::CircleCollider>()->SetEnabled(touchable);
}

engine::Routine SpinerManager::CheckingSize() {
    co_await engine::WaitSeconds(kActive);
    Owner().Get<engine::Animator>()->Play("FadeOut");
    SetTouchable(false);
    co_await engine::WaitSeconds(kFaded);
    Owner().Get<engine::Animator>()->Play("FadeIn");
    SetTouchable(true);
    // Started directly, since StartFading would return while this routine is still listed. A cycle
    // lasts 5.0 + 1.1 = 6.1 seconds.
    StartRoutine("CheckingSize", CheckingSize());
}

}  // namespace game
