#include "weapons/rocket_manager.h"

#include "battle/battle_hub.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "shared/draws.h"
#include "shared/motion.h"

namespace game {

void RocketManager::Fields(engine::FieldVisitor& f) {
    f("Explosion", Explosion);
    f("Manager", Manager);
    f("SpawenrLocalisation", SpawenrLocalisation);
    f("SpawenPos", SpawenPos);
    f("Enemy", Enemy);
    f("PosDirect", PosDirect);
    f("CheckingPlaces", CheckingPlaces);
    f("StartPos", StartPos);
}

void RocketManager::OnCreate() {
    engine::Scene& scene = GetScene();
    Manager = scene.Find("GameManager");
    SpawenrLocalisation = scene.Find("RocketContainer");
    // A one-step force along the nose the rocket was launched with; the
    // body's mass and drag decide how far it carries. The body comes before
    // this component on the rocket, so it is in the world by now.
    if (auto* body = Get<engine::RigidBody>()) body->AddForce(Owner().Right() * kPush);
}

void RocketManager::FlyTowards(engine::Vec3 target) {
    engine::SceneObject& self = Owner();
    const engine::Vec3 from = self.Position();
    const engine::Vec2 next = StepTowards(engine::Vec2{from.x, from.y}, engine::Vec2{target.x, target.y},
                                          kSpeed * GetScene().Time().delta);
    const engine::Vec3 position{next.x, next.y, 0.0f};
    self.SetPosition(position);
    // The body takes the transform's pose at the next physics step.
    self.SetRotation(AimAngleDegrees(position, target));
}

void RocketManager::OnFrame() {
    engine::SceneObject& self = Owner();
    if (self.IsDestroying()) return;
    if (Manager->Get<BattleHub>()->EnemyAvailable) {
        Enemy = GetScene().FindWithTag("Enemy");
        if (const engine::SceneObject* enemy = Enemy.Get()) FlyTowards(enemy->Position());
        return;
    }
    if (CheckingPlaces) {
        StartRoutine("CheckingInactivePlace", CheckingInactivePlace());
        CheckingPlaces = false;
    }
    if (StartPos) {
        FlyTowards(PosDirect);
        if (HasArrived(self.Position(), PosDirect)) Explode();
    }
}

void RocketManager::OnTriggerEnter(const engine::Contact& contact) {
    if (contact.otherTag == "Enemy") Explode();
}

void RocketManager::Explode() {
    engine::SceneObject& self = Owner();
    if (self.IsDestroying()) return;
    GetScene().Clone(*Explosion, self.Position(), self.Rotation(), SpawenrLocalisation.Get());
    GetScene().Destroy(&self);
}

engine::Routine RocketManager::CheckingInactivePlace() {
    co_await engine::WaitEndOfFrame();
    engine::Scene& scene = GetScene();
    SpawenPos.clear();
    for (engine::SceneObject* place : scene.FindAllWithTag("PosNulled")) SpawenPos.emplace_back(place);
    // Without any place the rocket keeps only the motion of its body.
    if (SpawenPos.empty()) co_return;
    const int32_t last = static_cast<int32_t>(SpawenPos.size()) - 1;
    PosDirect = SpawenPos[static_cast<size_t>(DrawInclusive(scene.Rng(), 0, last))]->Position();
    StartPos = true;
}

}  // namespace game
