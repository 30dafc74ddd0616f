// The shipped game with every weapon on against a horde, played twice from
// one seed: once with its code-moved triggers (enemies, loot, zones, kick
// areas, flames, blades) in the trigger grid, once with them as Box2D
// sensors. Every frame must come out the same: the kills, the things on the
// map, where the soldier and the diamonds are.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "battle/game_manager.h"
#include "battle/horde_drill.h"
#include "battle/ui_manager.h"
#include "game_types.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_object.h"
#include "platform/host/adverts.h"
#include "platform/physics/physics.h"
#include "platform/render/assets.h"
#include "platform/store/prefs.h"
#include "shared/game_layers.h"
#include "support/log_capture.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

class HordeBattle {
public:
    explicit HordeBattle(bool gridTriggers) {
        game::RegisterGameTypes();
        physics.SetLayers(game::GameLayers());
        physics.SetGridTriggers(gridTriggers);
        scene.SetRandom(&random);
        scene.SetStore(store.get());
        keptSystems.push_back(scene.AddSystem(physics));
        keptSystems.push_back(scene.AddSystem(adverts));
        engine::LoadSceneFolder(
            scene, HF_SOURCE_DIR "/content/scenes",
            [this](std::string_view kind, std::string_view name) { return assets.Resolve(kind, name); });
        auto& drill = scene.FindPath("GameManager")->Add<game::HordeDrill>();
        drill.Enemies = 300;
        drill.Arsenal = true;
        hub = scene.FindPath("GameManager")->Get<game::GameManager>();
        player = scene.FindPath("World/Player");
        for (double t = 0.0; t < 7.0; t += kDt) scene.RunFrame(kDt);
        scene.FindPath("UI")->Get<game::UIManager>()->PlayBtn();
    }
    ~HordeBattle() {
        scene.Clear();
        scene.RemoveSystem(adverts);
        scene.RemoveSystem(physics);
    }

    // What one frame leaves behind, in a line.
    std::string Frame() {
        scene.RunFrame(kDt);
        std::string diamonds;
        for (const engine::SceneObject* d : scene.FindAllWithTag("Diamond")) {
            const engine::Vec3 p = d->Position();
            diamonds += " " + std::to_string(p.x) + "," + std::to_string(p.y);
        }
        const engine::Vec3 at = player->Position();
        return "kills " + std::to_string(hub->CurrentKilled) + " level " + std::to_string(hub->ValureLevel) +
               " objects " + std::to_string(scene.ObjectCount()) + " player " + std::to_string(at.x) + "," +
               std::to_string(at.y) + " diamonds" + diamonds;
    }

    engine::Assets assets{HF_SOURCE_DIR "/content"};
    engine::Random random{19};
    std::unique_ptr<engine::Prefs> store = engine::Prefs::Open({});
    engine::PhysicsWorld physics{{0.0f, 0.0f}};
    engine::NoAdverts adverts;
    engine::Scene scene;
    game::GameManager* hub{};
    engine::SceneObject* player{};
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

TEST(GridHorde, TheArsenalAgainstAHordePlaysTheSameWithGridTriggersAsWithBox2DSensors) {
    test::LogCapture log;  // the drill's frame-rate lines
    HordeBattle grid(true);
    HordeBattle sensors(false);
    for (int f = 0; f < 480; ++f) ASSERT_EQ(grid.Frame(), sensors.Frame()) << "frame " << f;
    EXPECT_GT(grid.hub->CurrentKilled, 100);  // a real battle, not an empty map
    EXPECT_GT(grid.physics.Stats().gridColliders, 300);
    EXPECT_EQ(sensors.physics.Stats().gridColliders, 0);
}

}  // namespace
