// End to end: the real game, headless, fighting its first enemies (tests/e2e/enemies_appear.txt).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/scripted_game.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using EndToEndEnemies = test::ScriptedGame;

TEST_F(EndToEndEnemies, EnemiesWalkInUnderTheLevelAndTheirKillsAreCountedAndStored) {
    const fs::path dump = dir_ / "battle.json";
    const test::GameRun run = RunScript("enemies_appear.txt", dump);
    ASSERT_EQ(run.code, 0) << run.output;
    const json state = json::parse(test::ReadFile(dump));

    int enemies = 0;
    for (const json& o : state["objects"]) {
        if (o["tag"] != "Enemy") continue;
        ++enemies;
        EXPECT_EQ(o["path"].get<std::string>().rfind("Level/Arena(Clone)/Enemies/", 0), 0u) << o["path"];
    }
    EXPECT_GT(enemies, 0);

    int killed = -1, stored = -2;
    for (const json& o : state["objects"])
        if (o["path"] == "GameManager") killed = o["components"][0]["fields"]["CurrentKilled"].get<int>();
    for (const json& k : state["store"])
        if (k["key"] == "CurrentKilled") stored = k["value"].get<int>();
    EXPECT_GT(killed, 0);
    EXPECT_EQ(stored, killed);
    // Every kill leaves its diamond under the level's blood parent, half a second later.
    int drops = 0;
    for (const json& o : state["objects"])
        if (o["path"].get<std::string>().rfind("Level/Arena(Clone)/BloodManager/", 0) == 0 &&
            o["tag"] == "Diamond")
            ++drops;
    EXPECT_GT(drops, 0);
    EXPECT_LE(drops, killed);
}

}  // namespace
