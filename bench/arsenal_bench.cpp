// A late battle in the shipped game: the real game scene, a battle started
// with PLAY, all twelve weapons switched on through the catalogue, N enemies
// kept on the map (topped up every frame, as the spawners would) and at least
// 300 projectiles in the air. Measures the simulation of one frame (no
// drawing): the per-frame hooks, routines, physics and contacts.
// BM_ReferenceFrame (reference_bench.cpp) is the same workload without the
// engine; run both in one go to read the game's frame as a ratio to it.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/game_manager.h"
#include "battle/horde_drill.h"
#include "battle/ui_manager.h"
#include "game_types.h"
#include "horde_sizes.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_object.h"
#include "platform/host/adverts.h"
#include "platform/physics/physics.h"
#include "platform/render/assets.h"
#include "platform/store/prefs.h"
#include "shared/game_layers.h"
#include "weapons/sprite_weapons.h"

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr size_t kProjectiles = 300;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The CPU time of the physics world's steps (the contact hooks they call
// included): two marks, one stepped just before the world, one just after.
// Thread time, so that a busy machine's waits are not counted.
struct PhysicsClock {
    struct Mark final : engine::System {
        Mark(PhysicsClock& clock, bool start) : clock(clock), start(start) {}
        void PhysicsStep(engine::Scene&, float) override {
            if (start)
                clock.started = ThreadSeconds();
            else
                clock.seconds += ThreadSeconds() - clock.started;
        }
        PhysicsClock& clock;
        bool start;
    };
    double started = 0.0;
    double seconds = 0.0;
    Mark before{*this, true};
    Mark after{*this, false};
};

class ArsenalBattle {
public:
    ArsenalBattle() {
        game::RegisterGameTypes();
        scene.SetRandom(&random);
        scene.SetStore(store.get());
        physics.SetLayers(game::GameLayers());
        // The clock's marks sit just before and just after the world, in its phase.
        keptSystems.push_back(scene.AddSystem(physicsClock.before, engine::SystemPhase::Physics));
        keptSystems.push_back(scene.AddSystem(physics));
        keptSystems.push_back(scene.AddSystem(physicsClock.after, engine::SystemPhase::Physics));
        keptSystems.push_back(scene.AddSystem(adverts));
        engine::LoadSceneFolder(
            scene, HF_SOURCE_DIR "/content/scenes",
            [this](std::string_view kind, std::string_view name) { return assets.Resolve(kind, name); });
        hub = scene.FindPath("GameManager")->Get<game::GameManager>();
        player = scene.FindPath("World/Player");
        zombie = scene.Template("Zombie");
        bolt = scene.Template("Bolt");
        // Through the splash and into a battle, as a player would.
        Run(7.0);
        scene.FindPath("UI")->Get<game::UIManager>()->PlayBtn();
        Run(1.0);
        game::HordeDrill::SwitchOnArsenal(*scene.FindPath("Weapons")->Get<game::SpriteWeapons>());
    }
    ~ArsenalBattle() {
        scene.Clear();
        scene.RemoveSystem(adverts);
        scene.RemoveSystem(physicsClock.after);
        scene.RemoveSystem(physics);
        scene.RemoveSystem(physicsClock.before);
    }

    void Run(double seconds) {
        for (double t = 0.0; t < seconds; t += kDt) scene.RunFrame(kDt);
    }
    // The enemies as the horde drill keeps them (a ring around the player);
    // projectiles in flight are homing bolts scattered around him, until 300
    // things are in the air.
    void TopUp(size_t enemies) {
        const engine::Vec3 at = player->Position();
        game::HordeDrill::TopUp(scene, *zombie, at, enemies, random);
        size_t flying = 0;
        for (const char* tag : {"Bolt", "ball", "Fire", "Spiner"}) flying += scene.FindAllWithTag(tag).size();
        for (; flying < kProjectiles; ++flying) {
            scene.Clone(*bolt, game::HordeDrill::Around(random, at, 1.0f, 12.0f), random.Range(0.0f, 360.0f));
            ++boltsBorn;
        }
    }
    void Frame() {
        game::HordeDrill::KeepGoing(*hub);  // a battle that never ends
        scene.RunFrame(kDt);
    }
    // A frame of the drill: the battle's, then the spawners' share.
    void DrillFrame(size_t enemies) {
        Frame();
        TopUp(enemies);
    }
    void WarmUp(size_t enemies, int frames = kWarmUpFrames) {
        TopUp(enemies);
        for (int i = 0; i < frames; ++i) DrillFrame(enemies);
    }

    engine::Assets assets{HF_SOURCE_DIR "/content"};
    engine::Random random{42};
    std::unique_ptr<engine::Prefs> store = engine::Prefs::Open({});
    PhysicsClock physicsClock;
    engine::PhysicsWorld physics{{0.0f, 0.0f}};
    engine::NoAdverts adverts;
    engine::Scene scene;
    game::GameManager* hub{};
    engine::SceneObject *player{}, *zombie{}, *bolt{};
    size_t boltsBorn = 0;                           // by TopUp, to keep 300 in the air
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

void ArsenalFrames(benchmark::State& state, int warmUpFrames) {
    const auto n = static_cast<size_t>(state.range(0));
    ArsenalBattle battle;
    battle.WarmUp(n, warmUpFrames);
    const int killedBefore = battle.hub->CurrentKilled;
    const size_t boltsBefore = battle.boltsBorn;
    double contacts = 0.0;
    battle.physicsClock.seconds = 0.0;
    const double cpuBefore = ThreadSeconds();
    for (auto _ : state) {
        battle.DrillFrame(n);
        contacts += battle.physics.Stats().contacts;
    }
    const auto frames = static_cast<double>(state.iterations());
    // CPU milliseconds a frame: all of it, and the physics steps' share.
    state.counters["cpu ms"] = 1000.0 * (ThreadSeconds() - cpuBefore) / frames;
    state.counters["physics ms"] = 1000.0 * battle.physicsClock.seconds / frames;
    state.counters["enemies"] = static_cast<double>(n);
    state.counters["objects"] = static_cast<double>(battle.scene.ObjectCount());  // at the window's end
    state.counters["contacts"] =
        contacts / frames;  // candidate pairs (Box2D and the trigger grid), a frame on average
    // A fixed number of frames from a fixed seed: the same on every build
    // that keeps the game's rules, so a faster frame can be checked for it.
    state.counters["kills/frame"] = static_cast<double>(battle.hub->CurrentKilled - killedBefore) / frames;
    // Bolts that hit (or timed out) and were replaced: the denser the crowd
    // around the soldier, the more of the 300 die at their first step.
    state.counters["bolts born/frame"] = static_cast<double>(battle.boltsBorn - boltsBefore) / frames;
}
void BM_ArsenalFrame(benchmark::State& state) {
    ArsenalFrames(state, kWarmUpFrames);
}
BENCHMARK(BM_ArsenalFrame)->Apply(HordeSizes)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond);

// The same battle ten seconds on: the diamonds of the kills lie about the
// map (tens of thousands of objects at the big sizes), so whatever each
// object costs a frame shows here first.
void BM_ArsenalLongBattle(benchmark::State& state) {
    ArsenalFrames(state, 600);
}
BENCHMARK(BM_ArsenalLongBattle)->Arg(2000)->Arg(16000)->Iterations(300)->Unit(benchmark::kMillisecond);

// What the physics world's pairs are made of: after the same warm-up, every
// pair a step looks at, by the two tags and by where it was found ("Box2D"
// contacts, "grid" candidates, and pairs Box2D's broad phase found and the
// layers turned away ("turned-away")): the eight biggest families as counters of pairs a
// frame ("grid:Enemy|Fire"), and each source's total. Kept apart from
// BM_ArsenalFrame, whose counters must be the same for every N.
void BM_ArsenalContacts(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    ArsenalBattle battle;
    battle.WarmUp(n);
    battle.physics.KeepPairs(true);
    std::map<std::string, double> families;
    std::map<std::string, double> sources;
    double kills = 0.0;
    double touching = 0.0;
    for (auto _ : state) {
        battle.DrillFrame(n);
        touching += battle.physics.Stats().touching;
        battle.physics.ForEachPair([&](std::string_view ta, std::string_view tb, engine::PairSource source) {
            std::string a(ta), b(tb);
            if (b < a) std::swap(a, b);
            const char* from = source == engine::PairSource::Box2D  ? "Box2D"
                               : source == engine::PairSource::Grid ? "grid"
                                                                    : "turned-away";
            families[std::string(from) + ":" + a + "|" + b] += 1.0;
            sources[from] += 1.0;
            // The pairs that kill: an enemy and a weapon.
            if (source != engine::PairSource::TurnedAway && (a == "Enemy") != (b == "Enemy"))
                for (const char* weapon : {"Bolt", "Fire", "Spiner", "ball"})
                    if (a == weapon || b == weapon) kills += 1.0;
        });
    }
    const auto frames = static_cast<double>(state.iterations());
    std::vector<std::pair<double, std::string>> ranked;
    for (const auto& [family, count] : families) ranked.emplace_back(count, family);
    std::sort(ranked.rbegin(), ranked.rend());
    for (size_t i = 0; i < ranked.size() && i < 8; ++i)
        state.counters[ranked[i].second] = ranked[i].first / frames;
    for (const auto& [from, count] : sources) state.counters["all:" + from] = count / frames;
    state.counters["Enemy|weapon"] = kills / frames;
    // Of the pairs, those really touching after the frame's last step: each
    // is kept, sorted and compared with the step before, every step.
    state.counters["touching"] = touching / frames;
}
BENCHMARK(BM_ArsenalContacts)->Apply(HordeSizes)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
