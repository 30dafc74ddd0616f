#include "loot/coins_manager.h"

#include "battle/battle_hub.h"
#include "loot/manager_mecanique.h"
#include "platform/core/scene.h"
#include "platform/store/prefs.h"
#include "shared/counter.h"
#include "shared/motion.h"

namespace game {

void CoinsManager::Fields(engine::FieldVisitor& f) {
    f("Player", Player);
    f("Manager", Manager);
    f("UIManager", UIManager);
    f("MoveOn", MoveOn);
    f("WorkOn", WorkOn);
}

// On the first frame, and again at the touch for whatever was not found then:
// a coin laid out in a level wakes while the player is still switched off,
// and a touch can come in the physics step before the first frame.
void CoinsManager::LookUp() {
    engine::Scene& scene = GetScene();
    if (!Player) Player = scene.FindWithTag("Player");
    if (!Manager) Manager = scene.Find("GameManager");
    if (!UIManager) UIManager = scene.Find("UI");
    if (lookedUp_) return;
    lookedUp_ = true;
    Effect = Get<engine::AudioSource>();
    if (engine::AudioSource* effect = Effect.Get()) effect->volume = kVolume;
}

void CoinsManager::OnFirstFrame() {
    LookUp();
}

void CoinsManager::OnFrame() {
    if (!MoveOn) return;
    engine::SceneObject& self = Owner();
    const engine::Vec3 from = self.Position();
    const engine::Vec3 to = Player->Position();
    const engine::Vec2 at = StepTowards(from.xy(), to.xy(), kSpeed * GetScene().Time().delta);
    self.SetPosition({at.x, at.y, 0.0f});
}

void CoinsManager::OnTriggerEnter(const engine::Contact& contact) {
    if (contact.otherTag != "Player") return;
    // One coin pays once, however many touches reach it (two in one physics
    // step, or the player leaving and touching it again while it flies).
    if (collected_) return;
    collected_ = true;
    LookUp();
    StartRoutine("FollowPlayer", FollowPlayer());
    ManagerMecanique& counters = *UIManager->Get<ManagerMecanique>();
    counters.CoinsInt = CountUp(counters.CoinsInt);
    BattleHub& hub = *Manager->Get<BattleHub>();
    hub.CurrentCurrency = CountUp(hub.CurrentCurrency);
    GetScene().Store().SetInt("coins", counters.CoinsInt);
    StartRoutine("FlashingLed", FlashingLed());
}

engine::Routine CoinsManager::FollowPlayer() {
    if (!WorkOn) co_return;
    co_await engine::WaitSeconds(0.0f);
    MoveOn = true;
    co_await engine::WaitSeconds(kFlyTime);
    GetScene().Destroy(&Owner());
}

engine::Routine CoinsManager::FlashingLed() {
    if (engine::AudioSource* effect = Effect.Get()) effect->Play();
    co_await engine::WaitEndOfFrame{};
    engine::SceneObject& flash = *Manager->Get<BattleHub>()->FillingFlash;
    flash.SetActive(true);
    co_await engine::WaitSeconds(kFlashTime);
    Manager->Get<BattleHub>()->FillingFlash->SetActive(false);
    co_await engine::WaitEndOfFrame{};
    co_await engine::WaitSeconds(kAfterFlash);
    GetScene().Destroy(&Owner());
}

}  // namespace game
