// End to end: the real game, headless, collecting loot (tests/e2e/level_up.txt),
// then launched again on the same store (tests/e2e/level_up_restart.txt).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/scripted_game.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using EndToEndLoot = test::ScriptedGame;

json StoreKey(const fs::path& dump, const std::string& key) {
    const json doc = json::parse(test::ReadFile(dump));
    for (const json& k : doc["store"])
        if (k["key"] == key) return k["value"];
    return nullptr;
}

TEST_F(EndToEndLoot, CollectedDiamondsOpenTheWeaponOfferAndTheCountersSurviveARestart) {
    const fs::path dump = dir_ / "level_up.json";
    const test::GameRun first = RunScript("level_up.txt", dump, "a");
    ASSERT_EQ(first.code, 0) << first.output;

    // The walk picked up the coin by the start; the horde's diamonds filled the bar.
    const json before = FieldsIn(fs::path(dump.string() + ".before"), "GameManager", "GameManager");
    ASSERT_FALSE(before.is_null());
    EXPECT_EQ(before["ValureLevel"].get<double>(), 48.0);
    EXPECT_EQ(before["CurrentReload"].get<int>(), 0);

    const json hub = FieldsIn(dump, "GameManager", "GameManager");
    ASSERT_FALSE(hub.is_null());
    EXPECT_EQ(hub["CurrentReload"].get<int>(), 1);
    EXPECT_EQ(hub["CurrentCurrency"].get<int>(), 1);
    EXPECT_GT(hub["CurrentKilled"].get<int>(), 0);
    const json offer = ObjectIn(dump, "Canvas/WeaponOffer");
    ASSERT_FALSE(offer.is_null());
    EXPECT_EQ(offer["active"], true);

    const json counters = FieldsIn(dump, "UI", "ManagerMecanique");
    ASSERT_FALSE(counters.is_null());
    for (const char* key : {"coins", "gems", "Score"}) ASSERT_FALSE(StoreKey(dump, key).is_null()) << key;
    const int coins = StoreKey(dump, "coins").get<int>();
    const int gems = StoreKey(dump, "gems").get<int>();
    const double score = StoreKey(dump, "Score").get<double>();
    EXPECT_EQ(coins, 1);
    EXPECT_EQ(counters["CoinsInt"].get<int>(), coins);
    EXPECT_GT(gems, 0);  // the green diamonds of the horde
    EXPECT_EQ(counters["GemsInt"].get<int>(), gems);
    // Every frame with a diamond touch added 0.005 to the level progress.
    EXPECT_GT(score, 0.0);
    EXPECT_EQ(counters["LevelLevel"].get<double>(), score);

    // The same store, a new process.
    const fs::path again = dir_ / "restart.json";
    const test::GameRun second = RunScript("level_up_restart.txt", again, "a");
    ASSERT_EQ(second.code, 0) << second.output;
    const fs::path start = fs::path(again.string() + ".start");
    const json loaded = FieldsIn(start, "UI", "ManagerMecanique");
    ASSERT_FALSE(loaded.is_null());
    for (const char* key : {"coins", "gems", "Score"}) ASSERT_FALSE(StoreKey(start, key).is_null()) << key;
    EXPECT_EQ(loaded["CoinsInt"].get<int>(), coins);
    EXPECT_EQ(loaded["GemsInt"].get<int>(), gems);
    EXPECT_EQ(loaded["LevelLevel"].get<double>(), score);
    EXPECT_EQ(StoreKey(start, "coins").get<int>(), coins);
    EXPECT_EQ(StoreKey(start, "gems").get<int>(), gems);
    EXPECT_EQ(StoreKey(start, "Score").get<double>(), score);
    // The battle's coins start over; the stored ones go on counting.
    EXPECT_EQ(FieldsIn(again, "GameManager", "GameManager")["CurrentCurrency"].get<int>(), 1);
    EXPECT_EQ(StoreKey(again, "coins").get<int>(), coins + 1);
    EXPECT_EQ(FieldsIn(again, "UI", "ManagerMecanique")["CoinsInt"].get<int>(), coins + 1);
}

}  // namespace
