/*
 * Steers a bolt in one of two modes, which CheckDestroy picks from the hub's flags at creation and
 * again every frame. In enemy mode the bolt chases a tagged enemy until a contact or deadline
 * removes it; in diamond mode it flies to a drawn position and leaves a diamond. Deadlines run as
 * routines beside the flight, so several paths can end the same bolt, and those that leave a
 * diamond first check that it is not already being destroyed.
 */
#include "weapons/bolt_shooter.h"

#include "battle/battle_hub.h"
#include "platform/core/scene.h"
#include "shared/draws.h"
#include "shared/motion.h"

namespace game {

void BoltSHooter::Fields(engine::FieldVisitor& f) {
    f("Manager", Manager);
    f("Diamond", Diamond);
    f("DiamondPos", DiamondPos);
    f("UImanager", UImanager);
    f("EnemyDispo", EnemyDispo);
    f("SpawenHire", SpawenHire);
    f("CheckingList", CheckingList);
    f("SpawenPoint", SpawenPoint);
}

// The hub must be fetched before CheckDestroy reads it. Calling that here starts the deadline at
// creation rather than at the first frame.
void BoltSHooter::OnCreate() {
    engine::Scene& scene = GetScene();
    Manager = scene.Find("GameManager");
    DiamondPos = scene.Find("DiamondPos");
    UImanager = scene.Find("UI");
    hub_ = Manager->Get<BattleHub>();
    flow_ = UImanager->Get<ScreenFlow>();
    CheckDestroy();
}

void BoltSHooter::OnFirstFrame() {
    StartRoutine("ItemSelfDest", ItemSelfDest());
}

// If both flags are set, the diamond mode wins because it is tested last; if neither is, the mode
// stays as it was. Started deadlines are not cancelled by a change of mode: with NormalBolt seen
// at 0 s and DiamondBolt at 0.3 s, the diamond deadline ends the bolt at 1.3 s, before the enemy
// one at 1.5 s.
void BoltSHooter::CheckDestroy() {
    if (hub_->NormalBolt) {
        EnemyDispo = true;
        if (!enemyDeadlineStarted_) {
            enemyDeadlineStarted_ = true;
            StartRoutine("NormalBolt", NormalBolt());
        }
    }
    if (hub_->DiamondBolt) {
        EnemyDispo = false;
        if (!diamondDeadlineStarted_) {
            diamondDeadlineStarted_ = true;
            StartRoutine("DiamondsBolt", DiamondsBolt());
        }
    }
}

bool BoltSHooter::Clearing() const {
    return flow_->DestroyEnemys;
}

// A frame of 0.02 s moves the bolt up to 0.2 units, on the z = 0 plane. The angle is taken from
// the new position, so a bolt exactly on its target gets a heading of 0.
void BoltSHooter::FlyTowards(const engine::SceneObject& target) {
    engine::SceneObject& self = Owner();
    const engine::Vec3 from = self.Position();
    const engine::Vec3 to = target.Position();
    const engine::Vec2 next =
        StepTowards(engine::Vec2{from.x, from.y}, engine::Vec2{to.x, to.y}, kSpeed * GetScene().Time().delta);
    const engine::Vec3 position{next.x, next.y, 0.0f};
    self.SetPosition(position);
    // The body follows the transform at the next physics step.
    self.SetRotation(AimAngleDegrees(position, to));
}

void BoltSHooter::OnFrame() {
    CheckDestroy();
    if (EnemyDispo) {
        if (const engine::SceneObject* target = GetScene().FindWithTag("Enemy")) FlyTowards(*target);
        // Clearing the battle removes homing bolts too, even one whose target has just gone.
        if (Clearing()) GetScene().Destroy(&Owner());
        return;
    }
    CheckPlaceSpawening();
}

void BoltSHooter::CheckPlaceSpawening() {
    engine::Scene& scene = GetScene();
    // Drawn once per bolt; a new draw each frame would keep changing its destination.
    if (CheckingList) {
        SpawenPoint = DrawInclusive(scene.Rng(), 1, kDiamondPositions);
        CheckingList = false;
    }
    engine::SceneObject& self = Owner();
    if (const engine::SceneObject* target = scene.Find("Pos" + std::to_string(SpawenPoint))) {
        if (SpawenHire) FlyTowards(*target);
        // Tested after the flight step, so the diamond appears in the frame of arrival. The
        // IsDestroying check prevents a second one from a bolt whose deadline has just ended it.
        if (HasArrived(self.Position(), target->Position()) && !self.IsDestroying()) {
            scene.Clone(*Diamond, self.Position(), Diamond->Rotation(), DiamondPos.Get());
            scene.Destroy(&self);
        }
    }
    if (Clearing()) scene.Destroy(&self);
}

void BoltSHooter::OnTriggerEnter(const engine::Contact& contact) {
    if (contact.otherTag == "Enemy") GetScene().Destroy(&Owner());
}

engine::Routine BoltSHooter::NormalBolt() {
    co_await engine::WaitSeconds(kEnemyLifetime);
    GetScene().Destroy(&Owner());
}

// Unlike on arrival, this diamond takes the bolt's own rotation and is given no parent.
engine::Routine BoltSHooter::DiamondsBolt() {
    co_await engine::WaitSeconds(kDiamondLifetime);
    engine::SceneObject& self = Owner();
    // A bolt that ended this frame (arrived, hit, cleared) leaves nothing more.
    if (self.IsDestroying()) co_return;
    GetScene().Clone(*Diamond, self.Position(), self.Rotation());
    GetScene().Destroy(&self);
}

// Applies only if NormalBolt is set when the routine begins, and counts its 2 seconds from the
// first frame, apart from the 1.5 second enemy deadline.
engine::Routine BoltSHooter::ItemSelfDest() {
    if (!hub_->NormalBolt) co_return;
    co_await engine::WaitSeconds(kSelfDestruct);
    GetScene().Destroy(&Owner());
}

}  // namespace game
