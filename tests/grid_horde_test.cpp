// The shipped game with every weapon on against a horde, played twice from
// one seed: once with its code-moved triggers (enemies, loot, zones, kick
// areas, flames, blades) in the trigger grid, once with them as Box2D
// sensors. Every frame must come out the same: the kills, the things on the
// map, where the soldier and the diamonds are.
#include <gtest/gtest.h>

#include <string>

#include "battle/game_manager.h"
#include "battle/horde_drill.h"
#include "battle/ui_manager.h"
#include "platform/core/scene_object.h"
#include "support/game_scene.h"
#include "support/log_capture.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

class HordeBattle : public test::GameServices {
public:
    explicit HordeBattle(bool gridTriggers) : GameServices(19, gridTriggers) {
        LoadGame();
        auto& drill = scene.FindPath("GameManager")->Add<game::HordeDrill>();
        drill.Enemies = 300;
        drill.Arsenal = true;
        hub = scene.FindPath("GameManager")->Get<game::GameManager>();
        player = scene.FindPath("World/Player");
        for (double t = 0.0; t < 7.0; t += kDt) scene.RunFrame(kDt);
        scene.FindPath("UI")->Get<game::UIManager>()->PlayBtn();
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

    game::GameManager* hub{};
    engine::SceneObject* player{};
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
