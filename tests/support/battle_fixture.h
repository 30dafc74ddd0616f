// A small battle scene built in code: the hub, the screen flow, the clock,
// their bars, labels and screens, a player with a body, and one level
// template. Enough to drive the battle's rules frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/boolean_manager.h"
#include "battle/controller_ui.h"
#include "battle/game_manager.h"
#include "battle/timer_manager.h"
#include "battle/ui_manager.h"
#include "enemies/enemy_manager.h"
#include "enemies/spawen_manager.h"
#include "maps/levels_manager.h"
#include "menus/manager_floating_btn.h"
#include "menus/splash_manager.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/host/adverts.h"
#include "platform/physics/physics.h"
#include "platform/store/prefs.h"
#include "platform/store/store_commit.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "player/player_manager.h"
#include "support/menu_rig.h"
#include "support/probe.h"
#include "weapons/manager_weapons.h"
#include "weapons/sprite_weapons.h"

namespace test {

// Builds and steps a complete battle scene without asset files. SetUp attaches a log sink, lends
// the scene a seeded random source and a store, registers the commit, physics and advert systems,
// and then calls Build, which creates the objects and wires the managers to each other. Tests
// advance it with Frames or Seconds, and StartBattle takes it from the splash into play. The scene
// owns the objects, so the pointers kept here are borrowed, and the order of the members decides
// what outlives the scene.
class BattleFixture : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 60.0;

    void SetUp() override {
        // The sink keeps lines of every level and captures `this`, so it must be gone before the
        // fixture is.
        logSink =
            engine::Log::AddSink([this](engine::LogLevel, std::string_view line) { log.emplace_back(line); });
        scene.SetRandom(&random);
        scene.SetStore(store.get());
        // The handles are kept for the whole test. Physics is registered before Build adds bodies
        // and colliders.
        keptSystems.push_back(scene.AddSystem(storeCommit));
        keptSystems.push_back(scene.AddSystem(physics));
        keptSystems.push_back(scene.AddSystem(adverts));
        Build();
    }
    // Log outlives the test: a sink left in place would append to a destroyed vector.
    void TearDown() override { engine::Log::RemoveSink(logSink); }

    // Creates a root when `parent` is null. The active flag is set straight after creation, before
    // a caller adds components.
    engine::SceneObject& Obj(const std::string& name, engine::SceneObject* parent = nullptr,
                             bool active = true) {
        engine::SceneObject& o = scene.Create(name, parent);
        o.SetActive(active);
        return o;
    }
    // Returns the component, not the object, which is reached through Owner(). The object's own
    // flag is active, even under an inactive parent.
    template <class T>
    T& With(const std::string& name, engine::SceneObject* parent = nullptr) {
        return Obj(name, parent).Add<T>();
    }

    // Creates the objects first and wires them afterwards, because the assignments below copy
    // pointers that must already be filled in.
    void Build() {
        // Stays open until the roots are handed over at the end, so that no component is handed
        // over with its fields still unset.
        scene.BeginConstruction();
        boolean = &With<game::BooleanManager>("Controller");
        engine::SceneObject& hubObject = Obj("GameManager");
        // The hub and the screen controller sit on the same object.
        hub = &hubObject.Add<game::GameManager>();
        controller = &hubObject.Add<game::ControllerUI>();
        flow = &With<game::UIManager>("UI");
        clock = &With<game::TimerManager>("Clock");
        splash = &With<game::SplashManager>("Splash");
        navigation = &With<game::ManagerFloatingBtn>("NavigationBar");
        offer = &With<game::ManagerWeapons>("WeaponOffer");
        catalogue = &With<game::SpriteWeapons>("Weapons");
        levels = &With<game::LevelsManager>("Levels");
        spawner = &With<game::SpawenManager>("Spawner");

        engine::SceneObject& player = Obj("Player");
        playerBody = &player.Add<engine::RigidBody>();
        playerBody->SetGravityScale(0.0f);
        player.Add<engine::CircleCollider>();
        playerManager = &player.Add<game::PlayerManager>();
        // Starts disabled, and nothing in this fixture enables it.
        playerManager->SetEnabled(false);

        engine::SceneObject& canvas = Obj("Canvas");
        // The one screen that starts active. The object shares its name with the root that carries
        // SplashManager, so a search for "Splash" could mean either.
        screenSplash = &Obj("Splash", &canvas);
        menu = &Obj("MainMenu", &canvas, false);
        gameplay = &Obj("GamePlay", &canvas, false);
        // Nested in the gameplay screen with an inactive flag of its own, so activating the parent
        // does not change that flag.
        healthUi = &Obj("Health", gameplay, false);
        pause = &Obj("Pause", &canvas, false);
        finish = &Obj("Finish", &canvas, false);
        fade = &Obj("Fade", &canvas, false);
        fadeGameplay = &Obj("FadeGamePlay", &canvas, false);
        offerScreen = &Obj("Offer", &canvas, false);
        healthBar = &With<engine::Image>("HealthBar", healthUi);
        reloadBar = &With<engine::Image>("ReloadBar", gameplay);
        levelBar = &With<engine::Image>("LevelBar", gameplay);
        flashing = &With<engine::Image>("Flashing", gameplay);
        level1 = &With<engine::RichText>("LevelLabel", gameplay);
        level2 = &With<engine::RichText>("LevelLabel2", gameplay);
        kills = &With<engine::RichText>("Kills", gameplay);
        coins = &With<engine::RichText>("Coins", gameplay);
        finishKills = &With<engine::Text>("FinishKills", finish);
        time = &With<engine::Text>("Time", gameplay);
        finishTime = &With<engine::Text>("FinishTime", finish);
        bestTime = &With<engine::Text>("BestTime", finish);
        world = &Obj("World", nullptr, false);
        weaponUi = &Obj("WeaponUi", nullptr, false);
        levelParent = &Obj("LevelParent");
        music = &Obj("Music", nullptr, false);
        splash->FillingBar = &With<engine::Image>("Bar", screenSplash);
        splash->Value = &With<engine::Text>("Percent", screenSplash);
        splash->Narratore = &With<engine::Text>("Loading", screenSplash);
        // Needs the canvas, the navigation object and the hub, so it comes after all three.
        nav.Build(scene, navigation->Owner(), Obj("MenuScreens", &canvas), *navigation, *hub);

        // A template rather than a live object, with a PlayerStart child. It is the one level the
        // fixture supplies.
        levelTemplate = &scene.CreateTemplate("Arena");
        scene.CreateChild(*levelTemplate, "PlayerStart");
        levelTemplate->SetLocalPosition({5, 0, 0});
        levels->Level1 = levelTemplate;

        hub->Boolean = boolean;
        hub->PlayerPerfb = playerManager;
        hub->Spawner = spawner;
        hub->Times = clock;
        hub->ManagerDownBtn = navigation;
        hub->WeaponSpawn = offer;
        hub->UIWeapon = weaponUi;
        hub->ScreenAddonWap = offerScreen;
        hub->ContainerWorld = world;
        hub->HealthBar = healthBar;
        hub->ReloadWeapon = reloadBar;
        hub->ScoringLevel = levelBar;
        hub->FillingReweapon = flashing;
        hub->myColors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
        hub->ScoringValue = level1;
        hub->ScoringValueDeux = level2;
        hub->ValueKilled = kills;
        hub->ValueKilledScreenFinish = finishKills;
        hub->CurrentCoins = coins;
        hub->SpeedEnemy = 1.5f;

        // The main menu and gameplay screens given here are the same objects that `flow` gets
        // below, so a change made through one shows in the other.
        controller->manager = splash;
        controller->ScreenSplash = screenSplash;
        controller->ScreenMainMenu = menu;
        controller->ScreenGamePlay = gameplay;
        controller->Audio = music;

        flow->Manager = hub;
        flow->timer = clock;
        flow->Bool = boolean;
        flow->Level = levels;
        flow->Weapons = catalogue;
        // `player` is a reference to an object the scene owns, so this address stays valid after
        // Build returns.
        flow->Player = &player;
        flow->HelthUI = healthUi;
        flow->LevelLocalisation = levelParent;
        flow->ScreenPause = pause;
        flow->ScreenMainMenu = menu;
        flow->ScreenGamePlay = gameplay;
        flow->EffectFade = fade;
        flow->EffectFadeGamePlay = fadeGameplay;
        flow->FinishScreen = finish;

        // The running time sits on the gameplay screen, the final and best times on the finish
        // screen.
        clock->timeText = time;
        clock->timeTextScreenFinish = finishTime;
        clock->BestTime = bestTime;

        // A copy of the root list, so objects created while construction ends can't alter what is
        // being walked.
        std::vector<engine::SceneObject*> roots(scene.Roots().begin(), scene.Roots().end());
        scene.EndConstruction(roots);
    }

    // Steps of 1/60 s, so 60 make one second. Zero or a negative count runs nothing.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.RunFrame(kDt);
    }
    // Runs frames until game time has moved on by `seconds` (at least one frame).
    void Seconds(double seconds) { test::RunSeconds(scene, seconds, kDt); }
    // Leaves the splash and starts a battle: play, then the 0.7 s start.
    void StartBattle() {
        // Sets the flag directly instead of waiting for loading, then runs one frame so the scene
        // can react before play is pressed.
        splash->GameLoaded = true;
        Frames(1);
        flow->PlayBtn();
        // At normal speed 0.7 s is 42 frames and 0.75 s is 45, which leaves three frames to spare.
        Seconds(0.75);
    }
    // Adds an enemy to the running scene, after construction has ended. The tag, position, body
    // and collider are in place before EnemyManager is added. The reference is good for as long as
    // the scene keeps the object.
    engine::SceneObject& SpawnEnemy(engine::Vec3 at = {3, 3, 0}) {
        engine::SceneObject& e = scene.Create("Zombie");
        e.SetTag("Enemy");
        e.SetPosition(at);
        e.Add<engine::RigidBody>().SetGravityScale(0.0f);
        e.Add<engine::CircleCollider>();
        e.Add<game::EnemyManager>();
        return e;
    }
    // Counts lines equal to `line` as a whole, not ones that contain it. The log starts in SetUp
    // and is not cleared, so lines from Build count too.
    int LogCount(const std::string& line) const {
        int n = 0;
        for (const auto& l : log) n += l == line;
        return n;
    }

    std::vector<std::string> log;
    int logSink = 0;
    // A fixed seed makes runs repeatable.
    engine::Random random{7};
    // Declared before storeCommit, whose initializer dereferences this pointer.
    std::unique_ptr<engine::Prefs> store = engine::Prefs::Open({});
    engine::StoreCommit storeCommit{*store};  // the game's end-of-frame commit
    engine::PhysicsWorld physics{{0.0f, 0.0f}};
    engine::NoAdverts adverts;
    NavigationRig nav;  // before the scene, so its sprites outlive it
    // Members are destroyed in reverse order, so the scene goes before the random source, store
    // and systems it was lent.
    engine::Scene scene;

    // Null until Build fills them in. They point into the scene and dangle if a test destroys the
    // object behind one.
    game::BooleanManager* boolean{};
    game::GameManager* hub{};
    game::ControllerUI* controller{};
    game::UIManager* flow{};
    game::TimerManager* clock{};
    game::SplashManager* splash{};
    game::ManagerFloatingBtn* navigation{};
    game::ManagerWeapons* offer{};
    game::SpriteWeapons* catalogue{};
    game::LevelsManager* levels{};
    game::SpawenManager* spawner{};
    game::PlayerManager* playerManager{};
    engine::RigidBody* playerBody{};
    engine::SceneObject *screenSplash{}, *menu{}, *gameplay{}, *healthUi{}, *pause{}, *finish{}, *fade{},
        *fadeGameplay{}, *offerScreen{}, *world{}, *weaponUi{}, *levelParent{}, *music{}, *levelTemplate{};
    engine::Image *healthBar{}, *reloadBar{}, *levelBar{}, *flashing{};
    engine::RichText *level1{}, *level2{}, *kills{}, *coins{};
    engine::Text *finishKills{}, *time{}, *finishTime{}, *bestTime{};
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

}  // namespace test
