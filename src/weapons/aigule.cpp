#include "weapons/aigule.h"

#include "battle/battle_hub.h"
#include "platform/core/scene.h"
#include "shared/motion.h"

namespace game {

void aigule::Fields(engine::FieldVisitor& f) {
    f("manager", manager);
    f("rb", rb);
}

void aigule::OnFirstFrame() {
    manager = GetScene().Find("GameManager");
    rb = Get<engine::RigidBody>();
    hub_ = manager->Get<BattleHub>();
}

void aigule::OnFrame() {
    engine::Scene& scene = GetScene();
    engine::SceneObject& self = Owner();
    if (!hub_->EnemyAvailable) {
        scene.Destroy(&self);
        return;
    }
    // The hub counts enemies once a frame: the last one may have gone since.
    const engine::SceneObject* enemy = scene.FindWithTag("Enemy");
    if (!enemy) return;
    const engine::Vec3 from = self.Position();
    const engine::Vec3 to = enemy->Position();
    const engine::Vec2 next =
        StepTowards(engine::Vec2{from.x, from.y}, engine::Vec2{to.x, to.y}, kSpeed * scene.Time().delta);
    const engine::Vec3 position{next.x, next.y, 0.0f};
    self.SetPosition(position);
    // The body takes the transform's pose at the next physics step.
    self.SetRotation(AimAngleDegrees(position, to));
}

}  // namespace game
