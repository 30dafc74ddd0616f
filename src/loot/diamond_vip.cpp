#include "loot/diamond_vip.h"

#include "battle/battle_hub.h"
#include "loot/manager_mecanique.h"
#include "platform/core/scene.h"
#include "platform/store/prefs.h"
#include "shared/counter.h"
#include "shared/draws.h"
#include "shared/motion.h"

namespace game {

void DiamondVip::Fields(engine::FieldVisitor& f) {
    f("Player", Player);
    f("Manager", Manager);
    f("UIManager", UIManager);
    f("MoveOn", MoveOn);
    f("Green", Green);
    f("WorkOn", WorkOn);
    f("Checking", Checking);
}

// On the first frame, and again when it starts homing or is touched, for
// whatever was not found before (the player may still have been switched
// off, and a touch can come in the physics step before the first frame).
void DiamondVip::LookUp() {
    engine::Scene& scene = GetScene();
    if (!Player) Player = scene.FindWithTag("Player");
    if (!Manager) Manager = scene.Find("GameManager");
    if (!UIManager) UIManager = scene.Find("UI");
}

void DiamondVip::OnFirstFrame() {
    StartRoutine("FollowPlayer", FollowPlayer());
    LookUp();
}

engine::Routine DiamondVip::FollowPlayer() {
    if (!WorkOn) co_return;
    co_await engine::WaitSeconds(kWait);
    MoveOn = true;
    LookUp();
    co_await engine::WaitSeconds(kHoming);
    GetScene().Destroy(&Owner());
}

void DiamondVip::OnFrame() {
    engine::Scene& scene = GetScene();
    Checking = DrawInclusive(scene.Rng(), 0, 1);
    engine::SceneObject& self = Owner();
    if (MoveOn) {
        const engine::Vec3 from = self.Position();
        const engine::Vec3 to = Player->Position();
        const engine::Vec2 at = StepTowards(from.xy(), to.xy(), kSpeed * scene.Time().delta);
        self.SetPosition({at.x, at.y, 0.0f});
    }
    if (!UIManager->Get<ScreenFlow>()->MapReady) scene.Destroy(&self);
}

void DiamondVip::OnTriggerEnter(const engine::Contact& contact) {
    if (contact.otherTag != "Player" || collected_) return;
    // One diamond pays once, even when two touches come before it is gone.
    collected_ = true;
    LookUp();
    Manager->Get<BattleHub>()->ValureLevel += static_cast<float>(Checking);
    if (Green) {
        ManagerMecanique& counters = *UIManager->Get<ManagerMecanique>();
        counters.GemsInt = CountUp(counters.GemsInt);
        GetScene().Store().SetInt("gems", counters.GemsInt);
    }
    StartRoutine("FlashingLed", FlashingLed());
}

engine::Routine DiamondVip::FlashingLed() {
    co_await engine::WaitEndOfFrame{};
    Manager->Get<BattleHub>()->FillingFlash->SetActive(true);
    co_await engine::WaitSeconds(kFlashTime);
    Manager->Get<BattleHub>()->FillingFlash->SetActive(false);
    co_await engine::WaitEndOfFrame{};
    GetScene().Destroy(&Owner());
}

}  // namespace game
