// End to end: the real game, headless, fighting its first enemies (tests/e2e/enemies_appear.txt).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(o["path"].get<std::string>().rfind("Level/Arena(Clone)/Enemies/", 0), 0u) << o["path"];
    }
    EXPECT_GT(enemies, 0);

    // The two start values differ, so if neither number is in the dump the equality below fails
    // too.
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
    // Not an equality, because a kill in the last half second before the dump has not dropped its
    // diamond yet.
    EXPECT_LE(drops, killed);
}

// What an enemy shows: where it is, who it is, and its animator's page.
struct Walker {
    double x = 0.0, y = 0.0;
    int valueAdd = 0, diamond = 0;
    std::string state;
    int frame = 0;
};

// Every animator's sprite is the picture of its state and frame; returns
// the enemies.
std::vector<Walker> CheckPagesAndListEnemies(const json& state) {
    std::vector<Walker> enemies;
    for (const json& o : state["objects"]) {
        const json* sprite = nullptr;
        const json* animator = nullptr;
        const json* enemy = nullptr;
        for (const json& c : o["components"]) {
            if (c["type"] == "SpriteRenderer") sprite = &c;
            if (c["type"] == "Animator") animator = &c;
            if (c["type"] == "EnemyManager") enemy = &c;
        }
        // The contains test comes first since operator[] on a const json must not be given a
        // missing key. Objects without a playing animator are left out of the list as well.
        if (!animator || !(*animator)["state"].contains("state")) continue;
        const std::string playing = (*animator)["state"]["state"];
        const int frame = (*animator)["state"]["frame"];
        if (sprite) {
            for (const json& st : (*animator)["fields"]["states"]) {
                if (st["name"] == playing) {
                    EXPECT_EQ((*sprite)["fields"]["sprite"], st["frames"][static_cast<size_t>(frame)])
                        << o["path"];
                }
            }
        }
        // Inactive enemies had their sprite checked above but are not listed, so the caller pairs
        // only those in play.
        if (enemy && o["activeInHierarchy"] == true)
            enemies.push_back({o["position"][0].get<double>(), o["position"][1].get<double>(),
                               (*enemy)["fields"]["ValueAdd"].get<int>(),
                               (*enemy)["fields"]["Diamond"].get<int>(), playing, frame});
    }
    return enemies;
}

TEST_F(EndToEndEnemies, EnemiesTurnTheirPagesOnTimeAndShowThem) {
    const fs::path dump = dir_ / "pages.json";
    const test::GameRun run = RunScript("enemies_turn_pages.txt", dump);
    ASSERT_EQ(run.code, 0) << run.output;
    // Each Walker holds copies of the values, so the list outlives the parsed dump, a temporary
    // gone after this statement.
    const std::vector<Walker> before =
        CheckPagesAndListEnemies(json::parse(test::ReadFile(dump.string() + ".a")));
    const std::vector<Walker> after = CheckPagesAndListEnemies(json::parse(test::ReadFile(dump)));
    // The same enemy 8 frames on: same numbers, a few steps away.
    int walkers = 0;
    for (const Walker& a : before) {
        if (a.state.find("Walk") == std::string::npos) continue;
        for (const Walker& b : after) {
            const double dx = b.x - a.x, dy = b.y - a.y;
            // No id links an enemy across the two lists, so equal numbers and a short distance
            // stand in for one. Squares are compared to spare a root: moving by 0.2 and 0.1 gives
            // 0.05, under 0.09, and passes.
            if (b.valueAdd != a.valueAdd || b.diamond != a.diamond || dx * dx + dy * dy > 0.3 * 0.3) continue;
            if (b.state != a.state) continue;
            ++walkers;
            // Pages go round from 3 to 0, and adding 4 keeps the remainder from going negative: 3
            // to 0 gives (0 - 3 + 4) % 4 = 1, accepted, while 1 to 0 gives 3 and fails.
            const int turned = (b.frame - a.frame + 4) % 4;
            EXPECT_TRUE(turned == 1 || turned == 2) << "from page " << a.frame << " to " << b.frame;
            // One match is enough, so an earlier walker is counted at most once.
            break;
        }
    }
    // Without this minimum the test would pass with no pair compared at all.
    EXPECT_GE(walkers, 2);
}

}  // namespace
