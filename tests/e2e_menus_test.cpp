// End to end through the menus: a whole first session from launch, the
// unlock of each locked map from the map screen, and the home tab's drifting
// backdrop drawn from what earlier frames left composed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/asset_media.h"
#include "platform/render/assets.h"
#include "support/scripted_game.h"

namespace {

namespace fs = std::filesystem;
using MenusEndToEnd = test::ScriptedGame;

TEST_F(MenusEndToEnd, FromLaunchThroughABattleAndBackToTheMenu) {
    const fs::path dump = dir_ / "launch.json";
    const test::GameRun r = RunScript("launch_to_menu.txt", dump);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(Count(r.output, "You are Death"), 1) << r.output;
    // The screens on the way, as a player saw them.
    for (const char* shot :
         {"splash", "loading", "shop", "home", "maps", "battle", "finish", "evolve", "menu"}) {
        const fs::path png = dir_ / ("launch.json." + std::string(shot) + ".png");
        ASSERT_TRUE(fs::exists(png)) << png;
        EXPECT_GT(fs::file_size(png), 20000u) << png << " looks empty";
    }
    // Death stopped the battle's own sounds: the level is still there, its ambience is not.
    const fs::path atFinish = dir_ / "launch.json.finish.json";
    EXPECT_FALSE(ObjectIn(atFinish, "Level/Arena(Clone)").is_null());
    EXPECT_TRUE(ObjectIn(atFinish, "Level/Arena(Clone)/Ambience").is_null());
    // A finished battle opened the evolve tab for good, and the menu is back on home.
    EXPECT_EQ(FieldsIn(dump, "Canvas/NavigationBar", "ManagerFloatingBtn")["Evolve"], true);
    EXPECT_EQ(FieldsIn(dump, "UI", "UIManager")["CheckEvolve"], "work");
    EXPECT_EQ(ObjectIn(dump, "Canvas/MainMenu")["active"], true);
    EXPECT_EQ(ObjectIn(dump, "Level")["childCount"], 0);
}

class MapUnlockEndToEnd : public test::ScriptedGame, public ::testing::WithParamInterface<int> {};

// Map k (2..6) is unlocked from its card; the other four stay locked.
TEST_P(MapUnlockEndToEnd, TheUnlockButtonOpensTheMapOnTheCarouselOnly) {
    const int map = GetParam();
    std::string text = test::ReadFile(fs::path(HF_SOURCE_DIR) / "tests" / "e2e" / "map_unlock.txt");
    auto fill = [&text](const std::string& key, const std::string& value) {
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    };
    const fs::path dump = dir_ / "unlock.json";
    fill("{MAP}", std::to_string(map));
    fill("{INDEX}", std::to_string(map - 1));
    fill("{OTHER}",
         std::to_string(map == 2 ? 3 : 2));  // an indicator not tapped yet (a tapped one is renamed)
    fill("$DUMP", dump.string());
    const fs::path script = dir_ / "map_unlock.txt";
    std::ofstream(script) << text;
    const test::GameRun r =
        test::RunGame("--headless --seed 11 --dt 0.0166667 --store " + (dir_ / "a" / "prefs.db").string() +
                      " --script " + script.string());
    ASSERT_EQ(r.code, 0) << r.output;
    // The press also asked for the video (adverts are off in scripted runs: skipped at once).
    EXPECT_EQ(Count(r.output, "Closed rewarded from: none -> Completed False"), 1) << r.output;
    const auto ads = FieldsIn(dump, "Canvas/MapSelect/Unlocks", "ManagerAds");
    ASSERT_FALSE(ads.is_null());
    for (int k = 2; k <= 6; ++k) {
        EXPECT_EQ(ads["Active" + std::to_string(k - 1)], k != map) << "map " << k;
        const std::string cover =
            "Canvas/MapSelect/Carousel/Viewport/Content/Card" + std::to_string(k) + "/Lock";
        EXPECT_EQ(ObjectIn(dump, cover)["active"], k != map) << cover;
    }
}

INSTANTIATE_TEST_SUITE_P(Maps2To6, MapUnlockEndToEnd, ::testing::Values(2, 3, 4, 5, 6));

// The home tab left alone: the pattern drifts, diamonds fall and the faint
// skull fades in. Whether the frames between were drawn (the strips of the
// pattern and the tinted copies baked from them kept) or skipped, the last
// frame is the same picture, pixel for pixel.
TEST_F(MenusEndToEnd, TheHomeTabLooksTheSameWhetherEarlierFramesWereDrawnOrSkipped) {
    const fs::path art = dir_ / "art";
    fs::create_directories(art);
    // 18 seconds on the home tab, with a screenshot (a drawn frame) every `every` frames.
    const auto run = [&](const std::string& name, int every) {
        std::ofstream script(dir_ / (name + ".txt"));
        script << "wait 6\nclick Canvas/NavigationBar/Home\n";
        for (int i = 0; i < 1080 / every; ++i)
            script << "frames " << every << "\nscreenshot "
                   << (art / (name + std::to_string(i) + ".png")).string() << "\n";
        script.close();
        return test::RunGame("--headless --seed 11 --dt 0.0166667 --size 540x960 --store " +
                             (dir_ / name / "prefs.db").string() + " --script " +
                             (dir_ / (name + ".txt")).string());
    };
    const test::GameRun often = run("often", 15), seldom = run("seldom", 180);
    ASSERT_EQ(often.code, 0) << often.output;
    ASSERT_EQ(seldom.code, 0) << seldom.output;
    engine::Assets reader(dir_);
    const auto pixels = [&](const std::string& name) {
        return engine::AssetMedia::Pixels(*reader.GetTexture(name));
    };
    const auto differing = [](const SDL_Surface* a, const SDL_Surface* b) {
        long n = 0;
        for (int y = 0; y < a->h; ++y)
            for (int x = 0; x < a->w; ++x)
                n += static_cast<const Uint32*>(a->pixels)[y * (a->pitch / 4) + x] !=
                     static_cast<const Uint32*>(b->pixels)[y * (b->pitch / 4) + x];
        return n;
    };
    const SDL_Surface* a = pixels("often71");
    const SDL_Surface* b = pixels("seldom5");
    const SDL_Surface* start = pixels("seldom0");
    ASSERT_TRUE(a && b && start);
    ASSERT_EQ(a->w, 540);
    ASSERT_EQ(b->h, 960);
    EXPECT_EQ(differing(a, b), 0);
    EXPECT_GT(differing(b, start), 10000);  // and not a still picture: the pattern moved
}

}  // namespace
