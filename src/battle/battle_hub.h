// What the rest of the game sees of a battle: the state of the battle hub
// (on "GameManager") and of the screen flow (on "UI") that weapons, enemies,
// loot, the player and the menus read and write. GameManager and UIManager
// derive from these; other subsystems include this header, not theirs.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_image.h"

namespace game {

class SpawenManager;

class BattleHub : public engine::Component {
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    engine::Ref<SpawenManager> Spawner;
    ObjectRef ScreenHome, ScreenVolve, ScreenShop, ScreenDeath, ScreenEquipement;  // the menu's tab screens
    ObjectRef FillingFlash;                   // flashes while coins or a diamond come in
    engine::Ref<engine::Image> HealthBar;     // empty: the soldier is dead
    engine::Ref<engine::Image> ScoringLevel;  // the level bar; full opens the weapon offer
    float SpeedEnemy = 0.0f;                  ///< world units per second
    float ValureLevel = 0.0f;                 // level points; the bar is full at GameManager::kLevelPoints
    float Health = 0.0f;
    int32_t CurrentKilled = 0;
    int32_t CurrentCurrency = 0;
    bool EnemyAvailable = true;  // at the latest count, enemies are on the map
    bool SpawnObject = true;
    bool NormalBolt = true;
    bool DiamondBolt = false;
    bool AvailabelWeapon = true;

    // Button handler: frees the player and the enemies again.
    virtual void ResumeBtn() = 0;
};

class ScreenFlow : public engine::Component {
public:
    bool FinishScreenB = false;  // the finish screen is up
    bool DestroyEnemys = false;  // the battle is being cleared
    bool StopAllAudios = false;
    bool MapReady = false;  // a level is in place and the battle runs
};

}  // namespace game
