// End to end: the real game, headless, steered by a finger on the floating
// joystick (tests/e2e/drag_moves_player.txt), and the first battles' hint to do
// so (tests/e2e/first_hint.txt, then first_hint_restart.txt on the same store).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/scripted_game.h"

namespace {

namespace fs = std::filesystem;

class PlayerEndToEnd : public test::ScriptedGame {
protected:
    // The world position of an object in a dump.
    static nlohmann::json PositionIn(const fs::path& dump, const std::string& path) {
        const nlohmann::json o = ObjectIn(dump, path);
        if (o.is_null()) {
            ADD_FAILURE() << "no " << path << " in " << dump;
            return nlohmann::json::array({0, 0, 0});
        }
        return o["position"];
    }
};

TEST_F(PlayerEndToEnd, ADragMovesThePlayerAndLiftingTheFingerStopsHim) {
    const fs::path dump = dir_ / "drag";
    const test::GameRun run = RunScript("drag_moves_player.txt", dump);
    ASSERT_EQ(run.code, 0) << run.output;

    // Held for a second at 3.2 units a second, exactly level: he walked right.
    const auto held = PositionIn(dump.string() + ".held", "World/Player");
    EXPECT_GT(held[0].get<double>(), 2.9);
    EXPECT_EQ(held[1].get<double>(), 0.0);
    // Released: he stands where he was, a second later too; the camera caught up.
    const auto released = PositionIn(dump.string() + ".released", "World/Player");
    const auto later = PositionIn(dump.string() + ".later", "World/Player");
    EXPECT_EQ(released, later);
    EXPECT_LT(released[0].get<double>(), held[0].get<double>()) << "he turned back left before the release";
    const auto camera = PositionIn(dump.string() + ".later", "Camera");
    EXPECT_NEAR(camera[0].get<double>(), later[0].get<double>(), 0.01);
}

TEST_F(PlayerEndToEnd, TheFirstHintShowsUntilTheSoldierFirstMovesAndNeverAfter) {
    const test::GameRun first = RunScript("first_hint.txt", dir_ / "hint", "a");
    ASSERT_EQ(first.code, 0) << first.output;
    EXPECT_GT(fs::file_size(dir_ / "hint.hint.png"), 20000u);
    const test::GameRun again = RunScript("first_hint_restart.txt", dir_ / "again", "a");
    ASSERT_EQ(again.code, 0) << again.output;
}

}  // namespace

namespace {

// tests/e2e/two_thumbs.txt on a 9:19.5 screen: one finger holds the stick
// while the other pauses and resumes; the soldier walks on until it lifts.
TEST_F(PlayerEndToEnd, ASecondThumbPausesAndResumesWhileTheFirstSteers) {
    const fs::path dump = dir_ / "thumbs.json";
    const test::GameRun run = RunScript("two_thumbs.txt", dump, "a", " --size 540x1170");
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_GT(PositionIn(dump.string(), "World/Player")[0].get<double>(), 0.1);
}

}  // namespace
