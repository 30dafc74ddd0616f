// End to end on every map: the real game, headless, runs tests/e2e/map_session.txt
// for each of the six maps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include <unistd.h>

#include "support/scratch_dir.h"
#include "support/scripted_game.h"

namespace {

struct MapCase {
    int map;
    const char* title;
    const char* level;  // the level template's name
};

const MapCase kMaps[] = {
    {1, "1.wild Streets", "Arena"},    {2, "2.Jungle War", "Jungle"},
    {3, "3.wild Road", "Highway"},     {4, "4.desert boombs", "Desert"},
    {5, "5.Enemy Streets", "Streets"}, {6, "6.container  Soliders", "Docks"},
};

class MapSession : public test::ScriptedGame, public ::testing::WithParamInterface<MapCase> {
protected:
    static void Fill(std::string& text, const std::string& key, const std::string& value) {
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    }
};

TEST_P(MapSession, ChoosePlayLevelOneAndComeBackToItDone) {
    const MapCase& c = GetParam();
    std::string text =
        test::ReadFile(std::filesystem::path(HF_SOURCE_DIR) / "tests" / "e2e" / "map_session.txt");
    ASSERT_FALSE(text.empty());
    // A folder of this run's own: the suite's name holds a slash, and other
    // runs of the suite may be going on at the same time.
    const test::ScratchDir dir(std::string("hf_map_session_") + c.level);
    const std::filesystem::path dump = dir / "session.json";
    Fill(text, "{UNLOCK}",
         c.map == 1 ? "expect Canvas/MapSelect/Unlock.active == false"
                    : "click Canvas/MapSelect/Unlock\n"
                      "expect Canvas/MapSelect/Carousel/Viewport/Content/Card{MAP}/Lock.active == false");
    Fill(text, "{MAP}", std::to_string(c.map));
    Fill(text, "{INDEX}", std::to_string(c.map - 1));
    Fill(text, "{TITLE}", c.title);
    Fill(text, "{TEMPLATE}", c.level);
    Fill(text, "$DUMP", dump.string());
    const std::filesystem::path script = dir / "map_session.txt";
    std::ofstream(script) << text;
    const test::GameRun r =
        test::RunGame("--headless --seed 11 --dt 0.0166667 --store " + (dir / "store" / "prefs.db").string() +
                      " --script " + script.string());
    ASSERT_EQ(r.code, 0) << r.output;

    // The next battle is still on the chosen map; no other map has a level done.
    const nlohmann::json levels = FieldsIn(dump, "Levels", "LevelsManager");
    ASSERT_FALSE(levels.is_null());
    EXPECT_EQ(levels["Level1"], std::string("@") + c.level);
    for (int m = 1; m <= 6; ++m) {
        const nlohmann::json done = ObjectIn(dump, "Canvas/MapSelect/Carousel/Viewport/Content/Card" +
                                                       std::to_string(m) + "/Progress/Level1/Done");
        ASSERT_FALSE(done.is_null()) << m;
        EXPECT_EQ(done["active"], m == c.map) << "map " << m;
    }
    EXPECT_TRUE(std::filesystem::exists(dump.string() + ".battle.png"));
}

INSTANTIATE_TEST_SUITE_P(EveryMap, MapSession, ::testing::ValuesIn(kMaps),
                         [](const ::testing::TestParamInfo<MapCase>& info) {
                             return std::string(info.param.level);
                         });

}  // namespace

namespace {

using MapProgress = test::ScriptedGame;

// Level progress, unlocks and the chosen map live in memory only.
TEST_F(MapProgress, ALaunchStartsWithNoLevelDoneAndMapOneChosen) {
    const test::GameRun first = RunScript("map_progress.txt", dir_ / "first.json", "a");
    ASSERT_EQ(first.code, 0) << first.output;
    const test::GameRun again = RunScript("map_progress_restart.txt", dir_ / "again.json", "a");
    ASSERT_EQ(again.code, 0) << again.output;
    EXPECT_EQ(FieldsIn(dir_ / "first.json", "Levels", "LevelsManager")["Level1"], "@Jungle");
    EXPECT_EQ(FieldsIn(dir_ / "again.json", "Levels", "LevelsManager")["Level1"], "@Arena");
}

}  // namespace
