/*
 * Drives the battle each frame: it refreshes the enemy list, advances the reload bar, turns health
 * and level points into bars, and publishes the counters. Zero health, the pause button or a full
 * level bar freezes the fight, and ResumeBtn or CloseOffer frees it. Two members carry a freeze
 * across frames: startmove makes OnFrame freeze the listed enemies again each time, and
 * spawnerHeld_ records that the hub itself switched the spawner off.
 */
#include "battle/game_manager.h"

#include <algorithm>
#include <string>

#include "battle/boolean_manager.h"
#include "battle/timer_manager.h"
#include "enemies/enemy_manager.h"
#include "enemies/spawen_manager.h"
#include "menus/manager_floating_btn.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "platform/store/prefs.h"
#include "player/player_manager.h"
#include "shared/counter.h"
#include "weapons/manager_weapons.h"

namespace game {
namespace {
constexpr engine::Color kYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
constexpr engine::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
}  // namespace

void GameManager::Fields(engine::FieldVisitor& f) {
    f("Boolean", Boolean);
    f("PlayerPerfb", PlayerPerfb);
    f("Spawner", Spawner);
    f("Times", Times);
    f("ManagerDownBtn", ManagerDownBtn);
    f("WeaponSpawn", WeaponSpawn);
    f("ScreenHome", ScreenHome);
    f("ScreenVolve", ScreenVolve);
    f("ScreenShop", ScreenShop);
    f("ScreenDeath", ScreenDeath);
    f("ScreenEquipement", ScreenEquipement);
    f("UIWeapon", UIWeapon);
    f("FillingFlash", FillingFlash);
    f("ScreenAddonWap", ScreenAddonWap);
    f("Enemys", Enemys);
    f("ContainerWorld", ContainerWorld);
    f("HealthBar", HealthBar);
    f("ReloadWeapon", ReloadWeapon);
    f("ScoringLevel", ScoringLevel);
    f("FillingReweapon", FillingReweapon);
    f("myColors", myColors);
    f("ScoringValue", ScoringValue);
    f("ScoringValueDeux", ScoringValueDeux);
    f("ValueKilled", ValueKilled);
    f("ValueKilledScreenFinish", ValueKilledScreenFinish);
    f("CurrentCoins", CurrentCoins);
    f("SpeedEnemy", SpeedEnemy);
    f("Valeur", Valeur);
    f("ValureLevel", ValureLevel);
    f("LerpTime", LerpTime);
    f("t", t);
    f("Health", Health);
    f("len", len);
    f("colorIndex", colorIndex);
    f("CurrentKilled", CurrentKilled);
    f("CurrentCurrency", CurrentCurrency);
    f("CurrentReload", CurrentReload);
    f("EnemyAvailable", EnemyAvailable);
    f("SpawnObject", SpawnObject);
    f("LeftFill", LeftFill);
    f("NormalBolt", NormalBolt);
    f("DiamondBolt", DiamondBolt);
    f("CheckFinish", CheckFinish);
    f("StartFlashing", StartFlashing);
    f("startmove", startmove);
    f("AvailabelWeapon", AvailabelWeapon);
    f("GameStart", GameStart);
    f("SetActiveAll", SetActiveAll);
    f("PlayerDeath", PlayerDeath);
}

// Replaces any len and Health set earlier. The tint cycle indexes myColors by len, so code that
// resizes the palette later must update len too.
void GameManager::OnFirstFrame() {
    len = static_cast<int32_t>(myColors.size());
    Health = 100.0f;
    ManagerDownBtn->Shop = true;
    ManagerDownBtn->Equipement = true;
    ManagerDownBtn->Death = true;
}

// Stops both the enemy's own logic and its physics; a part the object lacks is skipped.
void GameManager::SetEnemyFrozen(engine::SceneObject& enemy, bool frozen) {
    if (auto* behaviour = enemy.Get<EnemyManager>()) behaviour->SetEnabled(!frozen);
    if (auto* body = enemy.Get<engine::RigidBody>()) body->SetSimulated(!frozen);
}

void GameManager::SetPlayerFrozen(bool frozen) {
    PlayerPerfb->SetEnabled(!frozen);
    if (auto* body = PlayerPerfb->Owner().Get<engine::RigidBody>()) body->SetSimulated(!frozen);
}

void GameManager::OnFrame() {
    // 1. first-start activation, once per scene lifetime
    if (GameStart && SetActiveAll) {
        // The rest of the method tests Boolean's flag, not the hub's GameStart. SetActiveAll lets
        // the hub raise it only once, so a later clearing of Boolean->GameStart is not undone
        // here.
        Boolean->GameStart = true;
        ContainerWorld->SetActive(true);
        UIWeapon->SetActive(true);
        SetActiveAll = false;
    }
    // 2. no battle: the bars rest at 0 and nothing below runs
    if (!Boolean->GameStart) {
        ValureLevel = 0.0f;
        Valeur = 0.0f;
        ReloadWeapon->SetFillAmount(0.0f);
        ScoringLevel->SetFillAmount(0.0f);
        // With the hold forgotten, a ReleaseSpawner that comes later does nothing.
        spawnerHeld_ = false;  // a level starts its spawners afresh
        return;
    }
    // Comes first because the offer and death steps read EnemyAvailable and the freeze loop walks
    // Enemys.
    CheckEnemy();
    ReloadingWapeons();

    // 5. health bar; the tints follow thresholds so that two contacts in one
    // frame cannot jump past a warning colour
    HealthBar->SetFillAmount(Health / 100.0f);
    // The thresholds use the bar's value: Health 45 gives 0.45 and yellow, 30 gives 0.3 and red.
    // Above 0.5 the tint is left as it was.
    const float health = HealthBar->FillAmount();
    if (health <= 0.3f) {
        HealthBar->SetColor(kRed);
    } else if (health <= 0.5f) {
        HealthBar->SetColor(kYellow);
    }
    // Without the PlayerDeath latch, BtnPause would run every frame at zero health and undo any
    // resume.
    if (health == 0.0f && !PlayerDeath) {
        engine::Log::Info("You are Death");
        BtnPause();
        PlayerDeath = true;
    }

    // 6.
    ScoringValue->SetText(std::to_string(CurrentReload));
    ScoringValueDeux->SetText(std::to_string(CurrentReload));

    // 7. level bar
    if (CheckFinish) {
        CheckValeurFill();
        // 50 points fill the bar and open the offer once. Clearing CheckFinish stops the bar from
        // being redrawn, so it stays full although ValureLevel is already 0, until CloseOffer
        // empties it.
        if (ScoringLevel->FillAmount() == 1.0f) {
            WeaponSpawn->ActivateWeapon = true;
            Times->timerIsRunning = false;
            StartFlashing = true;
            CurrentReload = CountUp(CurrentReload);
            ScreenAddonWap->SetActive(true);
            SetPlayerFrozen(true);
            if (EnemyAvailable) HoldSpawner();
            startmove = true;  // also on an empty map: enemies emitted meanwhile stay frozen
            ValureLevel = 0.0f;
            CheckFinish = false;
        }
    }

    // 8. freeze
    if (startmove) {
        for (const ObjectRef& e : Enemys)
            if (engine::SceneObject* enemy = e.Get()) SetEnemyFrozen(*enemy, true);
    }

    // 9. tint cycle
    if (StartFlashing && len > 0) {
        // The clamp keeps a long frame from overshooting the target colour.
        const float k = engine::Clamp01(LerpTime * GetScene().Time().delta);
        const engine::Color from = FillingReweapon->Color();
        const engine::Color to = myColors[static_cast<size_t>(std::clamp(colorIndex, 0, len - 1))];
        FillingReweapon->SetColor({from.r + (to.r - from.r) * k, from.g + (to.g - from.g) * k,
                                   from.b + (to.b - from.b) * k, from.a + (to.a - from.a) * k});
        // Follows the same curve as the colour, so t is the share of the way covered. At the
        // default LerpTime of 0.1 it passes 0.9 after about 23 seconds, and the next colour takes
        // over; after the last index it wraps to 0.
        t += (1.0f - t) * k;
        if (t > 0.9f) {
            t = 0.0f;
            colorIndex = colorIndex + 1 < len ? colorIndex + 1 : 0;
        }
    }

    CheckKilledAndCoins();
}

// NormalBolt and DiamondBolt come out as opposites: normal while enemies are on the map, diamond
// when it is empty.
void GameManager::CheckEnemy() {
    GetScene().FindAllWithTag("Enemy", Enemys);
    EnemyAvailable = NormalBolt = !Enemys.empty();
    DiamondBolt = Enemys.empty();
}

void GameManager::ReloadingWapeons() {
    // Valeur counts seconds and is used directly as the fill, so 0.4 s shows as 0.4.
    Valeur += GetScene().Time().delta;
    if (ReloadWeapon->FillAmount() < 1.0f) {
        SpawnObject = false;
        ReloadWeapon->SetFillAmount(Valeur);
        LeftFill = true;
    }
    if (ReloadWeapon->FillAmount() == 1.0f && LeftFill) {
        // SpawnObject stays up until the next call finds the emptied bar and lowers it. Time
        // beyond the full mark is dropped, not carried into the next cycle.
        SpawnObject = true;
        ReloadWeapon->SetFillAmount(0.0f);
        Valeur = 0.0f;
        LeftFill = false;
    }
}

void GameManager::CheckValeurFill() {
    ScoringLevel->SetFillAmount(ValureLevel / kLevelPoints);
}

void GameManager::CheckKilledAndCoins() {
    ValueKilled->SetText(std::to_string(CurrentKilled));
    ValueKilledScreenFinish->SetText(std::to_string(CurrentKilled));
    CurrentCoins->SetText(std::to_string(CurrentCurrency));
    // The store is updated every battle frame, frozen ones included, but nothing here commits it.
    engine::Prefs& store = GetScene().Store();
    store.SetInt("CurrentKilled", CurrentKilled);
    store.SetInt("CurrentCurrency", CurrentCurrency);
}

// Serves both the pause button and the death step. Unlike the weapon offer, it also clears
// AvailabelWeapon, which ResumeBtn sets again.
void GameManager::BtnPause() {
    AvailabelWeapon = false;
    Times->timerIsRunning = false;
    SetPlayerFrozen(true);
    if (EnemyAvailable) HoldSpawner();
    startmove = true;  // also on an empty map: enemies emitted meanwhile stay frozen
}

// Refreshes the enemy list and frees every enemy, whatever the last refresh found.
void GameManager::FreeEnemies() {
    // Has to be cleared, or the next OnFrame would freeze the enemies again.
    startmove = false;
    GetScene().FindAllWithTag("Enemy", Enemys);
    for (const ObjectRef& e : Enemys)
        if (engine::SceneObject* enemy = e.Get()) SetEnemyFrozen(*enemy, false);
}

void GameManager::ResumeBtn() {
    AvailabelWeapon = true;
    Times->timerIsRunning = true;
    SetPlayerFrozen(false);
    FreeEnemies();
    ReleaseSpawner();
}

// Whatever a freeze switches off, the matching unfreeze switches on again.
void GameManager::HoldSpawner() {
    // A spawner that is already off is not marked as held, so unfreezing cannot start one that
    // something else stopped. A second freeze during a hold keeps the first mark.
    if (!Spawner->Enabled()) return;
    Spawner->SetEnabled(false);
    spawnerHeld_ = true;
}

void GameManager::ReleaseSpawner() {
    if (!spawnerHeld_) return;
    spawnerHeld_ = false;
    Spawner->Thaw();
}

void GameManager::CloseOffer() {
    ScreenAddonWap->SetActive(false);
    Times->timerIsRunning = true;
    SetPlayerFrozen(false);
    FreeEnemies();
    ReleaseSpawner();
    // Emptied by hand because CheckFinish is still false and OnFrame is not updating the bar.
    ScoringLevel->SetFillAmount(0.0f);
    StartRoutine("CheckingFinishBtn", CheckingFinishBtn());
}

// Points earned during this half second still add up in ValureLevel but show only afterwards: 10
// points then appear as a fill of 0.2.
engine::Routine GameManager::CheckingFinishBtn() {
    co_await engine::WaitSeconds(0.5f);
    CheckFinish = true;
}

}  // namespace game
