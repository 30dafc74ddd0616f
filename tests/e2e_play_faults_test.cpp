// End to end: faults a player met in play, each walked through the real game
// by a script of tests/e2e that carries its own expectations.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/scripted_game.h"

namespace {

namespace fs = std::filesystem;

class PlayFaults : public test::ScriptedGame, public ::testing::WithParamInterface<const char*> {};
using PlayFaultsLeftovers = test::ScriptedGame;

TEST_P(PlayFaults, TheScriptHoldsToItsEnd) {
    const fs::path dump = dir_ / "end.json";
    const test::GameRun r = RunScript(GetParam(), dump);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::exists(dump));
}

INSTANTIATE_TEST_SUITE_P(Scripts, PlayFaults,
                         ::testing::Values("battle_leaves_nothing.txt", "counters_at_ceiling.txt",
                                           "dump_adverts.txt", "gear_weapons.txt", "locked_map.txt",
                                           "menu_decorations.txt", "next_battle_starts_at_once.txt",
                                           "pickup_flash.txt", "shop_counters.txt", "sound_notice.txt",
                                           "spawner_after_freezes.txt"),
                         [](const auto& info) {
                             const std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// The battles left through pause and through the finish screen leave
// nothing at the top of the scene either (the script checks the containers).
TEST_F(PlayFaultsLeftovers, NoLooseCloneOutlivesItsBattle) {
    const fs::path dump = dir_ / "leave.json";
    const test::GameRun r = RunScript("battle_leaves_nothing.txt", dump);
    ASSERT_EQ(r.code, 0) << r.output;
    auto looseClones = [](const fs::path& file) {
        int n = 0;
        const nlohmann::json doc = nlohmann::json::parse(test::ReadFile(file));
        for (const auto& o : doc["objects"]) {
            const std::string path = o["path"];
            if (path.find('/') == std::string::npos && path.ends_with("(Clone)")) ++n;
        }
        return n;
    };
    EXPECT_GT(looseClones(fs::path(dump.string() + ".armed")), 0) << "the armed battle dropped loose loot";
    for (const char* at : {".left", ".finished", ""})
        EXPECT_EQ(looseClones(fs::path(dump.string() + at)), 0) << at;
}

// A launch on the home tab (the store of a player who has battled) gets the
// rain and the backdrop's decoration as well as one on the shop tab.
TEST_F(PlayFaultsLeftovers, TheMenuDecorationsRunAfterALaunchOnTheHomeTab) {
    const test::GameRun first = RunScript("menu_decorations.txt", dir_ / "first.json", "same");
    ASSERT_EQ(first.code, 0) << first.output;
    const test::GameRun again = RunScript("menu_decorations_restart.txt", dir_ / "again.json", "same");
    ASSERT_EQ(again.code, 0) << again.output;
}

// The dump keeps the advert counts, after the store.
TEST_F(PlayFaultsLeftovers, TheDumpCountsTheAdvertsAsked) {
    const fs::path dump = dir_ / "ads.json";
    const test::GameRun r = RunScript("dump_adverts.txt", dump);
    ASSERT_EQ(r.code, 0) << r.output;
    const nlohmann::json doc = nlohmann::json::parse(test::ReadFile(dump));
    EXPECT_EQ(doc["adverts"],
              nlohmann::json::parse(R"({"initialised": true, "interstitials": 2, "rewarded": 0})"));
}

// Without a sound device the terminal shows the game's own line, not the
// sound libraries' complaints. A window on SDL's dummy driver opens the
// audio as a player's launch does; the device asked for does not exist.
TEST_F(PlayFaultsLeftovers, NoSoundDeviceGivesOneLineOnTheTerminal) {
    const test::GameRun r = test::RunGame("--frames 3 --store " + (dir_ / "s" / "prefs.db").string(),
                                          "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa AUDIODEV=hw:97");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
    EXPECT_EQ(Count(r.output, "No audio device ("), 1) << r.output;
    EXPECT_EQ(Count(r.output, "Stopped after 3 frames"), 1) << r.output;
}

}  // namespace
