#include "weapons/ranshone_manager.h"

#include "platform/core/scene.h"

namespace game {

void RanshoneManager::Fields(engine::FieldVisitor& f) {
    f("RanshonePerf", RanshonePerf);
    f("LocalisationFrom", LocalisationFrom);
    f("LocalisationRansh", LocalisationRansh);
}

void RanshoneManager::OnFirstFrame() {
    firstFrameDone_ = true;
    StartThrowing();
}

void RanshoneManager::OnEnable() {
    // The first switch-on waits for the first frame, so the first group of a
    // battle comes two seconds after that frame, as on every later switch-on.
    if (firstFrameDone_) StartThrowing();
}

void RanshoneManager::StartThrowing() {
    // One loop at a time, even if the component alone was switched off and on.
    if (!Routines().empty()) return;
    StartRoutine("CheckPlace", CheckPlace());
}

void RanshoneManager::Throw() {
    const engine::SceneObject& from = *LocalisationFrom;
    GetScene().Clone(*RanshonePerf, from.Position(), from.Rotation(), LocalisationRansh.Get());
}

engine::Routine RanshoneManager::CheckPlace() {
    co_await engine::WaitSeconds(kFirstThrow);
    // Four throws a frame or two apart: each projectile reads its target on
    // its own first frame, so the four land apart.
    Throw();
    co_await engine::WaitEndOfFrame();
    co_await engine::WaitEndOfFrame();
    Throw();
    co_await engine::WaitEndOfFrame();
    Throw();
    co_await engine::WaitEndOfFrame();
    Throw();
    co_await engine::WaitSeconds(kRest);
    StartRoutine("CheckPlace", CheckPlace());
}

}  // namespace game
