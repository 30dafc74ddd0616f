#include "loot/diamond.h"

#include "battle/battle_hub.h"
#include "battle/boolean_manager.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "shared/motion.h"

namespace game {

void Diamond::Fields(engine::FieldVisitor& f) {
    f("Player", Player);
    f("Manager", Manager);
    f("Boolean", Boolean);
    f("Flasher", Flasher);
    f("FollowPlayer", FollowPlayer);
    f("StartMove", StartMove);
    f("AddOnce", AddOnce);
}

// On the first frame, and again at a touch for whatever was not found then:
// a diamond laid out in a level wakes while the player is still switched
// off, and a touch can come in the physics step before the first frame.
void Diamond::LookUp() {
    engine::Scene& scene = GetScene();
    if (!Player) Player = scene.FindWithTag("Player");
    if (!Boolean) Boolean = scene.Find("Controller");
    if (!Manager) Manager = scene.Find("GameManager");
    if (lookedUp_) return;
    lookedUp_ = true;
    Audio = Get<engine::AudioSource>();
    if (engine::AudioSource* audio = Audio.Get()) audio->volume = kVolume;
}

void Diamond::OnFirstFrame() {
    LookUp();
    RefreshIdle();
}

bool Diamond::Running() const {
    return Boolean->Get<BooleanManager>()->GameStart;
}

void Diamond::OnPhysicsStep() {
    if (!Running() || !FollowPlayer || !StartMove) return;
    engine::SceneObject& self = Owner();
    if (AddOnce) {
        self.Add<engine::RigidBody>().SetGravityScale(0.0f);
        AddOnce = false;
    }
    const engine::Vec2 up = self.Up();
    self.Get<engine::RigidBody>()->AddForce({up.x * kPush, up.y * kPush});
    StartRoutine("BackPoint", BackPoint());
}

engine::Routine Diamond::BackPoint() {
    if (!Running()) co_return;
    co_await engine::WaitSeconds(kPushTime);
    StartMove = false;
}

void Diamond::OnFrame() {
    if (!Running() || StartMove) return;
    engine::SceneObject& self = Owner();
    const engine::Vec3 from = self.Position();
    const engine::Vec3 to = Player->Position();
    const engine::Vec2 at = StepTowards(from.xy(), to.xy(), kSpeed * GetScene().Time().delta);
    self.SetPosition({at.x, at.y, 0.0f});
}

void Diamond::OnTriggerEnter(const engine::Contact& contact) {
    // One diamond pays once: it stays on the player while it homes in for its
    // last 0.8 s, and a fresh touch in that time must not count again.
    if (contact.otherTag == "Player" && !collected_) {
        collected_ = true;
        LookUp();
        Manager->Get<BattleHub>()->ValureLevel += kLevelPoints;
        engine::SceneObject& self = Owner();
        if (const engine::SceneObject* flasher = Flasher.Get())
            GetScene().Clone(*flasher, self.Position(), self.Rotation());
        if (engine::AudioSource* audio = Audio.Get()) audio->Play();
        StartRoutine("Destroy", Destroy());
    }
    if (contact.otherTag == "RoadDetections") {
        FollowPlayer = true;
        LookUp();
        RefreshIdle();
    }
}

engine::Routine Diamond::Destroy() {
    co_await engine::WaitSeconds(kRemoveAfter);
    GetScene().Destroy(&Owner());
}

}  // namespace game
