// End to end: faults a player met in play, each walked through the real game
// by a script of tests/e2e that carries its own expectations.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/scripted_game.h"

namespace {

namespace fs = std::filesystem;

class PlayFaults : public test::ScriptedGame, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlayFaults, TheScriptHoldsToItsEnd) {
    const fs::path dump = dir_ / "end.json";
    const test::GameRun r = RunScript(GetParam(), dump);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::exists(dump));
}

INSTANTIATE_TEST_SUITE_P(Scripts, PlayFaults,
                         ::testing::Values("counters_at_ceiling.txt", "menu_decorations.txt",
                                           "next_battle_starts_at_once.txt", "spawner_after_freezes.txt"),
                         [](const auto& info) {
                             const std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
