/*
 * Runs a spawner as two routines that restart themselves and meet only in ManagerPose. The
 * emission loop sends a burst, waits and starts its successor, until it finds the flag set and
 * ends. The rest loop sets the flag, clears it after the rest and starts both loops again. Neither
 * gets past its polling until the frame hook has set MakeIt.
 */
#include "enemies/spawen_manager.h"

#include "platform/core/scene.h"
#include "shared/draws.h"

namespace game {

void SpawenManager::Fields(engine::FieldVisitor& f) {
    f("Zombie", Zombie);
    f("SpawenLocalisation", SpawenLocalisation);
    f("Spawen1", Spawen1);
    f("Spawen2", Spawen2);
    f("ManagerPose", ManagerPose);
    f("MakeIt", MakeIt);
}

void SpawenManager::OnEnable() {
    if (thawing_) return;
    StartRoutine("SpaweningManager", SpaweningManager());
    StartRoutine("stopSpawning", stopSpawning());
}

void SpawenManager::OnFrame() {
    MakeIt = true;
}

// A loop owned by another component may end while this spawner's object is
// switched off; it would never run there, so it is not started at all.
void SpawenManager::RestartEmission() {
    if (Owner().ActiveInHierarchy()) StartRoutine("SpaweningManager", SpaweningManager());
}

void SpawenManager::RestartRest() {
    if (Owner().ActiveInHierarchy()) StartRoutine("stopSpawning", stopSpawning());
}

void SpawenManager::ReadyForLevel() {
    ManagerPose = false;
    SetEnabled(true);
}

void SpawenManager::Thaw() {
    // Up only during this call, so OnEnable returns early here while a later ordinary enable still
    // starts new loops.
    thawing_ = true;
    SetEnabled(true);
    thawing_ = false;
}

void SpawenManager::EmitBurst() {
    // A spawner placed without a template (a scene still being put together) emits nothing.
    const engine::SceneObject* enemy = Zombie.Get();
    if (!enemy) return;
    engine::Scene& scene = GetScene();
    engine::SceneObject* parent = SpawenLocalisation.Get();

    // Whole-number offsets: with the point at y = 2, a draw of -5 gives -3 and 4 gives 6.
    const int32_t a = DrawInclusive(scene.Rng(), kSpreadLow, kSpreadHigh);
    engine::Vec3 at = Spawen1->Position();
    scene.Clone(*enemy, {at.x, at.y + static_cast<float>(a), at.z}, Spawen1->Rotation(), parent);

    const int32_t b = DrawInclusive(scene.Rng(), kSpreadLow, kSpreadHigh);
    at = Spawen2->Position();
    scene.Clone(*enemy, {at.x + static_cast<float>(b), at.y, at.z}, Spawen2->Rotation(), parent);
}

engine::Routine SpawenManager::SpaweningManager() {
    co_await engine::WaitEndOfFrame{};
    if (ManagerPose) co_return;
    if (MakeIt) {
        EmitBurst();
        co_await engine::WaitSeconds(kBurstGap);
    }
    RestartEmission();
}

engine::Routine SpawenManager::stopSpawning() {
    co_await engine::WaitEndOfFrame{};
    if (!MakeIt) {
        RestartRest();
        co_return;
    }
    co_await engine::WaitSeconds(kRestDelay);
    // Bursts went out near 0 and 0.9 s; the emission loop waking near 1.8 s finds this flag set
    // and ends, so a lone pair of loops sends two bursts before each rest.
    ManagerPose = true;
    co_await engine::WaitSeconds(kRest);
    ManagerPose = false;
    RestartEmission();
    RestartRest();
}

}  // namespace game
