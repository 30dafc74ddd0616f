/*
 * Runs the battle's screens as two delayed sequences: play clones the level and a routine later
 * turns the battle on; leaving destroys the level and a routine later resets the counters and
 * shows the menu. Other components follow through shared flags: MapReady opens the spawners, and
 * DestroyEnemys makes the enemies remove themselves. Each frame also turns a death reported by the
 * hub into the finish screen, which BackFinish takes down.
 */
#include "battle/ui_manager.h"

#include "battle/battle_leftovers.h"
#include "battle/boolean_manager.h"
#include "battle/game_manager.h"
#include "battle/timer_manager.h"
#include "enemies/enemy_manager.h"
#include "maps/levels_manager.h"
#include "menus/manager_floating_btn.h"
#include "platform/core/scene.h"
#include "platform/host/adverts.h"
#include "platform/physics/physics.h"
#include "platform/store/prefs.h"
#include "player/player_manager.h"
#include "weapons/sprite_weapons.h"

namespace game {

void UIManager::Fields(engine::FieldVisitor& f) {
    f("Manager", Manager);
    f("timer", timer);
    f("Bool", Bool);
    f("Level", Level);
    f("Weapons", Weapons);
    f("Player", Player);
    f("HelthUI", HelthUI);
    f("LevelLocalisation", LevelLocalisation);
    f("CurrentLevel", CurrentLevel);
    f("ScreenPause", ScreenPause);
    f("ScreenMainMenu", ScreenMainMenu);
    f("ScreenGamePlay", ScreenGamePlay);
    f("EffectFade", EffectFade);
    f("EffectFadeGamePlay", EffectFadeGamePlay);
    f("FinishScreen", FinishScreen);
    f("CheckEvolve", CheckEvolve);
    f("Checking", Checking);
    f("CurrentName", CurrentName);
    f("FinishScreenB", FinishScreenB);
    f("DestroyEnemys", DestroyEnemys);
    f("StopAllAudios", StopAllAudios);
    f("MapReady", MapReady);
}

void UIManager::OnFirstFrame() {
    Checking = GetScene().Store().GetString("CheckEvolve");
}

void UIManager::OnFrame() {
    CheckEvolve = GetScene().Store().GetString("CheckEvolve");
    if (CheckEvolve == "work") Manager->ManagerDownBtn->Evolve = true;

    // FinishScreenB keeps a second death from opening the finish screen again until StartBacking
    // clears it.
    if (Manager->PlayerDeath && !FinishScreenB) {
        DestroyEnemys = true;
        StopAllAudios = true;
        FinishScreen->SetActive(true);
        ShowInterstitial();
        Manager->PlayerDeath = false;
        Manager->Health = 100.0f;
        Manager->HealthBar->SetColor({0.0f, 1.0f, 0.0f, 1.0f});
        FinishScreenB = true;
    } else {
        // The stop request lasts one frame: with FinishScreenB set, the next frame comes through
        // here.
        StopAllAudios = false;
    }

    CurrentLevel = CurrentName.empty() ? nullptr : GetScene().Find(CurrentName);
}

bool UIManager::LevelInPlace() const {
    // A clone already being destroyed counts as gone, so it does not block the next play.
    return clone_ && !clone_->IsDestroying();
}

void UIManager::PlayBtn() {
    if (starting_ || LevelInPlace()) return;
    starting_ = true;
    EffectFade->SetActive(true);
    const engine::SceneObject& level = *Level->Level1;
    clone_ = &GetScene().Clone(level, LevelLocalisation.Get());
    // OnFrame finds the level by this name, so it must match the one the clone is given.
    CurrentName = level.Name() + "(Clone)";
    StartRoutine("GameStart", GameStart());
}

engine::Routine UIManager::GameStart() {
    co_await engine::WaitSeconds(0.7f);
    starting_ = false;
    if (Checking.empty()) Checking = "work";
    // While the stored value is empty, the first start writes "work", which OnFrame reads back to
    // set Evolve. A value already stored is left alone.
    if (CheckEvolve.empty()) GetScene().Store().SetString("CheckEvolve", Checking);
    // ControllerSpawening starts the spawner loops on this flag, so it goes up only after the
    // wait.
    MapReady = true;
    Manager->startmove = true;
    EffectFade->SetActive(false);
    Bool->GameStart = true;
    Player->Get<PlayerManager>()->SetEnabled(true);
    Manager->AvailabelWeapon = true;
    Manager->GameStart = true;
    ScreenMainMenu->SetActive(false);
    ScreenGamePlay->SetActive(true);
    HelthUI->SetActive(true);
    timer->timeRemaining = 0.0f;  // this battle's time only, not the time spent in the menu
    timer->timerIsRunning = true;
    // The last refresh is of the previous battle, whose enemies left with its
    // level: free the battle whatever it found.
    Manager->startmove = false;
    for (const ObjectRef& e : Manager->Enemys)
        if (engine::SceneObject* enemy = e.Get()) GameManager::SetEnemyFrozen(*enemy, false);
}

void UIManager::Pause() {
    ScreenPause->SetActive(true);
    Manager->BtnPause();
}

void UIManager::Resume() {
    ScreenPause->SetActive(false);
    Manager->ResumeBtn();
}

// CurrentLevel is only as fresh as the last OnFrame, so clone_ also covers a level cloned since
// then.
void UIManager::DestroyCurrentLevel() {
    if (CurrentLevel) GetScene().Destroy(CurrentLevel.Get());
    if (clone_) GetScene().Destroy(clone_.Get());  // the same object unless it was renamed
}

// Rockets, bolts, fire and loose loot live outside the level clone: they
// go when the battle is left, and once more when the menu is back, for
// whatever the last moments of the battle made.
void UIManager::SweepLeftovers() {
    if (auto* leftovers = Owner().Get<BattleLeftovers>()) leftovers->Sweep();
}

void UIManager::BackBtn() {
    if (leaving_) return;
    leaving_ = true;
    // Dropping MapReady makes ControllerSpawening switch the spawners' container off and rearm its
    // loops for the next level.
    MapReady = false;
    EffectFadeGamePlay->SetActive(true);
    // This stays set through the 0.8 s wait, so an enemy that appears meanwhile removes itself
    // too.
    DestroyEnemys = true;
    Weapons->DesactivateAll();
    DestroyCurrentLevel();
    SweepLeftovers();
    StartRoutine("StartBacking", StartBacking());
}

// Does what BackBtn does from the finish screen, which it hides as well, and then asks for an
// advert.
void UIManager::BackFinish() {
    if (leaving_) return;
    leaving_ = true;
    MapReady = false;
    DestroyEnemys = true;
    EffectFadeGamePlay->SetActive(true);
    FinishScreen->SetActive(false);
    Weapons->DesactivateAll();
    DestroyCurrentLevel();
    SweepLeftovers();
    StartRoutine("StartBacking", StartBacking());
    ShowInterstitial();
}

engine::Routine UIManager::StartBacking() {
    co_await engine::WaitSeconds(0.8f);
    if (auto* body = Player->Get<engine::RigidBody>()) body->SetSimulated(true);
    // Lowered before the next battle: left set, it would make new enemies destroy themselves in
    // their first OnFrame.
    DestroyEnemys = false;
    Manager->CurrentReload = 0;
    Manager->CurrentKilled = 0;
    Manager->CurrentCurrency = 0;
    timer->timeRemaining = 0.0f;
    FinishScreenB = false;
    EffectFadeGamePlay->SetActive(false);
    // Leaving through pause keeps no damage into the next battle.
    Manager->Health = 100.0f;
    Manager->HealthBar->SetColor({0.0f, 1.0f, 0.0f, 1.0f});
    // The player and the screens are put back only if the battle got as far as GameStart, which
    // raises this flag.
    if (Bool->GameStart) {
        Player->SetPosition({0.0f, 0.0f, 0.0f});
        HelthUI->SetActive(false);
        ScreenPause->SetActive(false);
        ScreenGamePlay->SetActive(false);
        ScreenMainMenu->SetActive(true);
        Manager->Boolean->GameStart = false;
    }
    SweepLeftovers();
    // Back presses count again only now that the whole reset is done.
    leaving_ = false;
}

// A scene without adverts gives null here, and the screen flow simply goes on.
void UIManager::ShowInterstitial() {
    if (engine::Adverts* ads = engine::Adverts::Of(GetScene())) ads->ShowInterstitial();
}

}  // namespace game
