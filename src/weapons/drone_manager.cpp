#include "weapons/drone_manager.h"

#include "battle/battle_hub.h"
#include "platform/core/scene.h"
#include "platform/render/sprite.h"
#include "shared/motion.h"

namespace game {

void DroneManager::Fields(engine::FieldVisitor& f) {
    f("Player", Player);
    f("Rocket", Rocket);
    f("Manager", Manager);
    f("SpawenLocalisation", SpawenLocalisation);
    f("StartRocket", StartRocket);
    f("SpawenManager", SpawenManager);
    f("SpawenManagers", SpawenManagers);
}

// Switching the drone's object off ends its salvo loops for good, so a drone
// picked again in a later battle must be free to start them again. A drone
// that was only disabled keeps its loops and must not get a second pair.
void DroneManager::OnEnable() {
    if (SalvoRunning()) return;
    SpawenManager = true;
    SpawenManagers = true;
}

bool DroneManager::SalvoRunning() const {
    const engine::Scheduler& routines = GetScene().Routines();
    for (const engine::RoutineId id : Routines())
        if (routines.IsAlive(id) && routines.Name(id) == "SpawenRocket") return true;
    return false;
}

void DroneManager::Follow() {
    engine::SceneObject& self = Owner();
    const engine::Vec3 from = self.Position();
    const engine::Vec3 target = Player->Position();
    const engine::Vec2 to = StepTowards(engine::Vec2{from.x, from.y}, engine::Vec2{target.x, target.y},
                                        kSpeed * GetScene().Time().delta);
    self.SetPosition({to.x, to.y, 0.0f});
    // The art faces right.
    if (auto* sprite = Get<engine::SpriteRenderer>()) sprite->flipX = target.x < to.x;
}

void DroneManager::OnFrame() {
    Follow();
    StartRocket = true;
    if (Manager->Get<BattleHub>()->EnemyAvailable) {
        if (SpawenManager) {
            StartRoutine("SpawenRocket", SpawenRocket());
            SpawenManager = false;
        }
    } else if (SpawenManagers) {
        StartRoutine("SpawenRocket", SpawenRocket());
        SpawenManagers = false;
    }
}

engine::Routine DroneManager::SpawenRocket() {
    if (!StartRocket) co_return;
    co_await engine::WaitEndOfFrame();
    for (int i = 1; i <= kRocketsPerSalvo; ++i) {
        const engine::SceneObject& self = Owner();
        GetScene().Clone(*Rocket, self.Position(), self.Rotation(), SpawenLocalisation.Get());
        co_await engine::WaitSeconds(i < kRocketsPerSalvo ? kRocketGap : kSalvoRest);
    }
    StartRoutine("SpawenRocket", SpawenRocket());
}

}  // namespace game
