// End to end: the game fills every portrait phone shape from 3:4 to 9:21
// (tests/e2e/screen_shapes.txt walks every screen and presses its buttons
// where a finger would): each screenshot has the screen's size and no black
// bar along any edge.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <string>

#include "support/scripted_game.h"

namespace {

struct Shape {
    const char* name;
    int width;
    int height;
};

class EndToEndScreens : public test::ScriptedGame, public ::testing::WithParamInterface<Shape> {};

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Whether every pixel of one edge line is pure black: a letterbox bar.
bool EdgeIsBlack(SDL_Surface* s, bool row, int at) {
    const int n = row ? s->w : s->h;
    for (int i = 0; i < n; ++i) {
        const int x = row ? i : at, y = row ? at : i;
        const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        if (p[0] != 0 || p[1] != 0 || p[2] != 0) return false;
    }
    return true;
}

TEST_P(EndToEndScreens, EveryScreenFillsTheShapeAndEveryButtonIsOnIt) {
    const Shape shape = GetParam();
    const auto dump = dir_ / "shapes.json";
    const std::string size = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    const test::GameRun run = RunScript("screen_shapes.txt", dump, "a", " --size " + size);
    ASSERT_EQ(run.code, 0) << run.output;
    for (const char* shot :
         {"splash", "shop", "home", "settings", "maps", "battle", "pause", "offer", "finish"}) {
        SCOPED_TRACE(shot);
        const auto png = dir_ / ("shapes.json." + std::string(shot) + ".png");
        SurfacePtr loaded(IMG_Load(png.string().c_str()), SDL_FreeSurface);
        ASSERT_TRUE(loaded) << png << ": " << IMG_GetError();
        SurfacePtr pixels(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0),
                          SDL_FreeSurface);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels->w, shape.width);
        EXPECT_EQ(pixels->h, shape.height);
        EXPECT_FALSE(EdgeIsBlack(pixels.get(), true, 0)) << "a bar at the top";
        EXPECT_FALSE(EdgeIsBlack(pixels.get(), true, pixels->h - 1)) << "a bar at the bottom";
        EXPECT_FALSE(EdgeIsBlack(pixels.get(), false, 0)) << "a bar on the left";
        EXPECT_FALSE(EdgeIsBlack(pixels.get(), false, pixels->w - 1)) << "a bar on the right";
    }
}

// Half-size images of each shape: 3:4 (a tablet), 9:16, 9:19.5 and 9:21.
INSTANTIATE_TEST_SUITE_P(Shapes, EndToEndScreens,
                         ::testing::Values(Shape{"3x4", 720, 960}, Shape{"9x16", 540, 960},
                                           Shape{"9x19_5", 540, 1170}, Shape{"9x21", 540, 1260}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
