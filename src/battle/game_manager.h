// The battle hub, on "GameManager": health and its bar, the one-second
// reload cycle that paces the player's shot, the level bar that opens the
// weapon offer, the freeze of player and enemies, the death test, and the
// per-battle counters with their labels and stored copies.
#pragma once

#include <vector>

#include "battle/battle_hub.h"
#include "platform/ui/ui_text.h"

namespace game {

class BooleanManager;
class PlayerManager;
class TimerManager;
class ManagerFloatingBtn;
class ManagerWeapons;

class GameManager : public BattleHub {
    HF_COMPONENT(GameManager)
public:
    // The fields the other subsystems share are in BattleHub.
    engine::Ref<BooleanManager> Boolean;
    engine::Ref<PlayerManager> PlayerPerfb;
    engine::Ref<TimerManager> Times;
    engine::Ref<ManagerFloatingBtn> ManagerDownBtn;
    engine::Ref<ManagerWeapons> WeaponSpawn;
    ObjectRef UIWeapon;
    ObjectRef ScreenAddonWap;
    std::vector<ObjectRef> Enemys;  // the enemies of the latest refresh
    ObjectRef ContainerWorld;
    engine::Ref<engine::Image> ReloadWeapon;
    engine::Ref<engine::Image> FillingReweapon;
    std::vector<engine::Color> myColors;
    engine::Ref<engine::RichText> ScoringValue, ScoringValueDeux;
    engine::Ref<engine::RichText> ValueKilled;
    engine::Ref<engine::Text> ValueKilledScreenFinish;
    engine::Ref<engine::RichText> CurrentCoins;
    float Valeur = 0.0f;
    float LerpTime = 0.1f;  ///< per second: the share of the way the bar closes each second
    float t = 0.0f;
    int32_t len = 0;
    int32_t colorIndex = 0;
    int32_t CurrentReload = 0;
    bool LeftFill = true;
    bool CheckFinish = true;
    bool StartFlashing = false;
    bool startmove = false;
    bool GameStart = false;
    bool SetActiveAll = true;
    bool PlayerDeath = false;

    // The level bar is full at this many points.
    static constexpr float kLevelPoints = 50.0f;

    void Fields(engine::FieldVisitor& f) override;

    void BtnPause();
    void ResumeBtn() override;
    void FirstCont() { CloseOffer(); }
    void SecondCont() { CloseOffer(); }
    void ThirdCont() { CloseOffer(); }

    // Freezes or frees one enemy: its behaviour and its physics body.
    static void SetEnemyFrozen(engine::SceneObject& enemy, bool frozen);
    void SetPlayerFrozen(bool frozen);

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void CheckEnemy();
    void ReloadingWapeons();
    void CheckValeurFill();
    void CheckKilledAndCoins();
    void CloseOffer();
    void FreeEnemies();
    void HoldSpawner();
    void ReleaseSpawner();
    engine::Routine CheckingFinishBtn();

    bool spawnerHeld_ = false;  // a freeze switched Spawner off
};

}  // namespace game
