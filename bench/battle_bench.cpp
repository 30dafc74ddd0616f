// A battle frame with a horde: N enemies chasing the player under a level's
// anchor, the hub refreshing and freezing checks, ten homing bolts a second
// killing them, blood and diamonds coming and going. The horde is topped up
// after every frame, as spawners would, so N stays about constant.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "battle/boolean_manager.h"
#include "battle/game_manager.h"
#include "battle/timer_manager.h"
#include "battle/ui_manager.h"
#include "enemies/destroy_effect.h"
#include "enemies/enemy_manager.h"
#include "enemies/spawen_manager.h"
#include "menus/manager_floating_btn.h"
#include "platform/audio/audio.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "platform/render/animator.h"
#include "platform/render/sprite.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "player/player_manager.h"
#include "weapons/bolt_shooter.h"
#include "weapons/manager_weapons.h"

namespace {

// Wires a battle scene by hand and times its frames. The constructor creates the hub, its labels
// and timer, the player, a level and the templates between BeginConstruction and EndConstruction;
// after that TopUp clones enemies under the anchor, and Frame clones bolts and runs the scene for
// a sixtieth of a second. BM_BattleFrame alternates the two, first unmeasured and then in the
// timed loop, and reads the kills from the hub. The scene and TopUp draw from one generator with a
// fixed seed, so an extra draw in either shifts where later enemies appear.
class Battle {
public:
    Battle() {
        scene.SetRandom(&random);
        scene.SetStore(store.get());
        keptSystems.push_back(scene.AddSystem(physics));
        scene.BeginConstruction();
        auto& boolean = scene.Create("Controller").Add<game::BooleanManager>();
        // Nothing presses PLAY in this scene, so the start flag is set by hand, here and again on
        // the hub below.
        boolean.GameStart = true;
        hub = &scene.Create("GameManager").Add<game::GameManager>();
        auto& flow = scene.Create("UI").Add<game::UIManager>();
        flow.Manager = hub;
        hub->Boolean = &boolean;
        hub->GameStart = true;
        hub->SetActiveAll = false;
        auto& clock = scene.Create("Clock").Add<game::TimerManager>();
        hub->Times = &clock;
        flow.timer = &clock;
        // The menu's tab bar only receives the hub's unlocks here; off, it asks for no screens.
        engine::SceneObject& bar = scene.Create("NavigationBar");
        hub->ManagerDownBtn = &bar.Add<game::ManagerFloatingBtn>();
        bar.SetActive(false);
        hub->WeaponSpawn = &scene.Create("WeaponOffer").Add<game::ManagerWeapons>();
        hub->Spawner = &scene.Create("Spawner").Add<game::SpawenManager>();
        engine::SceneObject& ui = scene.Create("Canvas");
        auto image = [&](const char* name) { return &scene.Create(name, &ui).Add<engine::Image>(); };
        auto label = [&](const char* name) { return &scene.Create(name, &ui).Add<engine::RichText>(); };
        hub->HealthBar = image("Health");
        hub->ReloadWeapon = image("Reload");
        hub->ScoringLevel = image("Level");
        hub->FillingReweapon = image("Flashing");
        hub->ScoringValue = label("LevelValue");
        hub->ScoringValueDeux = label("LevelValue2");
        hub->ValueKilled = label("Kills");
        hub->CurrentCoins = label("Coins");
        hub->ValueKilledScreenFinish = &scene.Create("FinishKills", &ui).Add<engine::Text>();
        hub->myColors = {{1, 1, 1, 1}};
        clock.timeText = &scene.Create("Time", &ui).Add<engine::Text>();
        clock.timeTextScreenFinish = &scene.Create("FinishTime", &ui).Add<engine::Text>();
        clock.BestTime = &scene.Create("BestTime", &ui).Add<engine::Text>();
        clock.timerIsRunning = true;
        hub->SpeedEnemy = 1.5f;

        player = &scene.Create("Player");
        player->SetTag("Player");
        player->Add<engine::RigidBody>().SetGravityScale(0.0f);
        player->Add<engine::CircleCollider>().SetRadius(0.4f);
        hub->PlayerPerfb = &player->Add<game::PlayerManager>();  // a bare body: it does nothing

        engine::SceneObject& level = scene.Create("Arena(Clone)");
        anchor = &scene.Create("Enemies", &level);
        blood = &scene.Create("BloodManager", &level);
        diamonds = &scene.Create("DiamondPos", &level);
        // Pos1 to Pos17 all stand on one spot, 30 units up and so 10 beyond the outer edge of the
        // ring that TopUp fills.
        for (int i = 1; i <= 17; ++i) scene.Create("Pos" + std::to_string(i), &level).SetPosition({0, 30, 0});

        auto& diamond = scene.CreateTemplate("BlueDiamond");
        diamond.SetTag("Diamond");
        diamond.Add<engine::SpriteRenderer>();
        diamond.Add<game::DestroyEffect>().time = 2.0f;  // a stand-in for the pickup
        auto& splash = scene.CreateTemplate("Blood");
        splash.Add<engine::SpriteRenderer>();
        splash.Add<game::DestroyEffect>().time = 1.2f;

        zombie = &scene.CreateTemplate("Zombie");
        zombie->SetTag("Enemy");
        auto& behaviour = zombie->Add<game::EnemyManager>();
        behaviour.HitEffect = &splash;
        behaviour.BlueDiamond = behaviour.RedDiamond = behaviour.GreenDiamond = &diamond;
        auto& body = zombie->Add<engine::RigidBody>();
        body.SetGravityScale(0.0f);
        body.SetFreezeRotation(true);
        body.SetKind(engine::BodyKind::Kinematic);  // moved by its behaviour; enemies never sense each other
        auto& trigger = zombie->Add<engine::CircleCollider>();
        trigger.SetTrigger(true);
        trigger.SetRadius(0.36f);
        zombie->Add<engine::SpriteRenderer>();
        zombie->Add<engine::Animator>().AddState("ZombieDeath", {}, 8.0f, false);
        zombie->Add<engine::AudioSource>();
        engine::SceneObject& number = scene.CreateChild(*zombie, "HitNumber");
        number.SetActive(false);
        number.Add<engine::RichText>();
        // Despite the field's name this is the HitNumber label, not the projectile template made
        // next.
        behaviour.Bolt = &number;

        bolt = &scene.CreateTemplate("Bolt");
        bolt->SetTag("Bolt");
        bolt->Add<game::BoltSHooter>().Diamond = &diamond;
        bolt->Add<engine::RigidBody>().SetGravityScale(0.0f);
        auto& tip = bolt->Add<engine::CircleCollider>();
        tip.SetTrigger(true);
        // Added to an enemy's 0.36 this gives 0.58: at unit scale, a bolt overlaps an enemy once
        // their centres are closer than that.
        tip.SetRadius(0.22f);

        // A copy of the roots, so the list handed over stays the same even if the scene's own list
        // changes meanwhile.
        std::vector<engine::SceneObject*> roots(scene.Roots().begin(), scene.Roots().end());
        scene.EndConstruction(roots);
    }
    ~Battle() {
        // The objects go while the physics world is still registered with the scene; only then is
        // the world taken out.
        scene.Clear();
        scene.RemoveSystem(physics);
    }

    // Enemies anywhere in a ring 6 to 20 units around the player.
    void TopUp(size_t n) {
        // Only the shortfall is cloned: with n at 500 and 488 enemies left, twelve are added; with
        // n or more left, none.
        size_t alive = scene.FindAllWithTag("Enemy").size();
        for (; alive < n; ++alive) {
            const float angle = random.Range(0.0f, 6.2831853f);
            const float distance = random.Range(6.0f, 20.0f);
            // The offset is taken from the world's origin, while bolts start at the player's
            // position. The ring surrounds him only as long as he stays at the origin, so placing
            // him elsewhere means adding his position here.
            scene.Clone(*zombie, {std::cos(angle) * distance, std::sin(angle) * distance, 0.0f}, 0.0f,
                        anchor);
        }
    }
    void Frame() {
        // The counter is raised before the test, so the first bolt leaves on the sixth frame and
        // not the first. The 240 warm-up frames fire 40 bolts and end on a multiple of six, so the
        // measured frames start a fresh cycle.
        if (++frame % 6 == 0) scene.Clone(*bolt, player->Position(), 0.0f);  // ten bolts a second
        scene.RunFrame(1.0 / 60.0);
    }

    // The scene holds pointers to the generator and the store, and the physics world is registered
    // with it. Members are destroyed in reverse order, so these three must stay declared above the
    // scene to outlive it.
    engine::Random random{42};
    std::unique_ptr<engine::Prefs> store = engine::Prefs::Open({});
    engine::PhysicsWorld physics{{0.0f, 0.0f}};
    engine::Scene scene;
    game::GameManager* hub{};
    engine::SceneObject *player{}, *anchor{}, *blood{}, *diamonds{}, *zombie{}, *bolt{};
    uint64_t frame = 0;
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

void BM_BattleFrame(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    Battle battle;
    battle.TopUp(n);
    // Let the horde close in: a few seconds of battle before measuring.
    for (int i = 0; i < 240; ++i) {
        battle.Frame();
        battle.TopUp(n);
    }
    const int killedBefore = battle.hub->CurrentKilled;
    for (auto _ : state) {
        battle.Frame();
        battle.TopUp(n);  // the spawners' share of the frame
    }
    state.counters["enemies"] = static_cast<double>(n);
    // The total over the measured frames, without the warm-up's kills. It is not divided by the
    // frames, so it grows with the number of iterations the library chooses.
    state.counters["kills"] = battle.hub->CurrentKilled - killedBefore;
}
BENCHMARK(BM_BattleFrame)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
