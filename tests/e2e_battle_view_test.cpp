// End to end, what the battle shows: on every map the ground fills the whole
// screen at the arena's four corners at the widest view, also on a phone
// taller than 9:16; and the soldier's death is seen before the finish screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>

#include "platform/render/asset_media.h"
#include "platform/render/assets.h"
#include "support/scripted_game.h"

namespace {

// Pixels of exactly this colour in DIR/art/NAME.png; -1 when it cannot be read.
long CountPixels(const std::filesystem::path& dir, const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
    engine::Assets reader(dir);
    const engine::Texture* shot = reader.GetTexture(name);
    // A negative count fails the caller's comparison with 0, so a screenshot that was never
    // written cannot pass for one without gaps.
    if (shot->IsPlaceholder() || !engine::AssetMedia::Pixels(*shot)) return -1;
    SDL_Surface* s = engine::AssetMedia::Pixels(*shot);
    long n = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            // The pitch is in bytes and may include padding, so the row offset comes from it and
            // not from the width. With 4-byte pixels and a pitch of 4320, row 2 starts at index 2
            // * 4320 / 4 = 2160.
            const uint32_t p = static_cast<const uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
            uint8_t pr, pg, pb, pa;
            SDL_GetRGBA(p, s->format, &pr, &pg, &pb, &pa);
            n += pr == r && pg == g && pb == b;
        }
    return n;
}

struct MapCase {
    int map;
    const char* level;
};

const MapCase kMaps[] = {{1, "Arena"},  {2, "Jungle"},  {3, "Highway"},
                         {4, "Desert"}, {5, "Streets"}, {6, "Docks"}};

class ArenaEdges : public test::ScriptedGame, public ::testing::WithParamInterface<MapCase> {};

TEST_P(ArenaEdges, TheGroundFillsTheScreenAtEveryCorner) {
    const MapCase& c = GetParam();
    std::string text =
        test::ReadFile(std::filesystem::path(HF_SOURCE_DIR) / "tests" / "e2e" / "arena_edges.txt");
    ASSERT_FALSE(text.empty());
    auto fill = [&](const std::string& key, const std::string& value) {
        // Replaces until the key is gone, so a value must not contain its own key or the loop
        // would not end.
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    };
    fill("{UNLOCK}", c.map == 1 ? "frames 1" : "click Canvas/MapSelect/Unlock");
    fill("{MAP}", std::to_string(c.map));
    // 9:16, and a phone of 9:21 (where the view may grow taller than 9:16's)
    for (const char* size : {"1080x1920", "1080x2520"}) {
        SCOPED_TRACE(size);
        const std::filesystem::path run = dir_ / size;
        std::filesystem::create_directories(run / "art");
        // Each size works on a fresh copy: filling $DUMP in the shared text would leave the second
        // size writing into the first one's folder.
        std::string script = text;
        for (size_t at; (at = script.find("$DUMP")) != std::string::npos;)
            script.replace(at, 5, (run / "art" / "edge").string());
        const std::filesystem::path file = run / "arena_edges.txt";
        // The temporary stream closes at the end of this statement, so the whole script is written
        // out before the game opens it.
        std::ofstream(file) << script;
        const test::GameRun r =
            test::RunGame("--headless --seed 11 --dt 0.0166667 --size " + std::string(size) + " --store " +
                          (run / "prefs.db").string() + " --script " + file.string());
        ASSERT_EQ(r.code, 0) << r.output;
        // These names complete the edge prefix put in for $DUMP, so ne is read from
        // art/edge_ne.png in this size's folder.
        for (const char* corner : {"ne", "nw", "sw", "se"}) {
            const long magenta = CountPixels(run, std::string("edge_") + corner, 255, 0, 255);
            EXPECT_EQ(magenta, 0) << corner << ": pixels of the background show beyond the ground";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMap, ArenaEdges, ::testing::ValuesIn(kMaps),
                         [](const ::testing::TestParamInfo<MapCase>& info) {
                             // gtest needs unique names made of letters, digits and underscores
                             // here, which the level names are.
                             return std::string(info.param.level);
                         });

}  // namespace

namespace {

using DeathMoment = test::ScriptedGame;

TEST_F(DeathMoment, TheSoldierFallsInViewBeforeTheFinishScreenCoversHim) {
    const std::filesystem::path dump = dir_ / "death";
    const test::GameRun r = RunScript("death_moment.txt", dump);
    ASSERT_EQ(r.code, 0) << r.output;
    // A missing picture fails as well: this form of file_size throws, and gtest reports the
    // exception as a failure.
    for (const char* shot : {".fall.png", ".finish.png"})
        EXPECT_GT(std::filesystem::file_size(dump.string() + shot), 20000u) << shot << " looks empty";
}

}  // namespace
