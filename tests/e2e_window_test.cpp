// End to end in a real window (under a private Xvfb; skipped where there is
// none): the game starts as a player starts it, paces its frames by the real
// clock, and the frame it was asked for is the one it wrote. Where the
// machine's GL draws on the CPU, the game says so and draws in software
// without loading that GL.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/render/asset_media.h"
#include "platform/render/assets.h"
#include "support/game_process.h"
#include "support/scratch_dir.h"

namespace {

class EndToEndWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xvfb-run is not installed";
        std::filesystem::create_directories(dir_ / "art");
    }
    // The game in a 540 x 960 window on a display of its own.
    test::GameRun RunWindowed(const std::string& args, const std::string& environment = "") {
        return test::RunGame(
            args + " --size 540x960 --no-ads --seed 3 --log-level debug --store " +
                (dir_ / "store" / "prefs.db").string(),
            environment + " LSAN_OPTIONS=suppressions=" + std::string(HF_SOURCE_DIR) +
                "/tests/support/lsan_window.supp xvfb-run -a -s '-screen 0 1280x1024x24 -nolisten tcp'");
    }
    test::ScratchDir dir_{"hf_window"};
};

TEST_F(EndToEndWindow, StartsInAWindowAndWritesTheFrameAskedFor) {
    const auto shot = dir_ / "art" / "splash.png";
    const test::GameRun run = RunWindowed("--frames 90 --screenshot " + shot.string());
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("Stopped after 90 frames"), std::string::npos) << run.output;
    // A CPU-bound GL is found out before the window opens, and never used.
    if (run.output.find("llvmpipe") != std::string::npos) {
        EXPECT_NE(run.output.find("SDL's software renderer is cheaper"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("Renderer: software"), std::string::npos) << run.output;
    }
    engine::Assets reader(dir_.Path());
    const engine::Texture* picture = reader.GetTexture("splash");
    ASSERT_FALSE(picture->IsPlaceholder()) << run.output;
    EXPECT_EQ(picture->Size(), (engine::Vec2{540, 960}));
    // The splash, not a blank or black window: its skull and bar are there.
    const SDL_Surface* px = engine::AssetMedia::Pixels(*picture);
    ASSERT_NE(px, nullptr);
    const auto at = [px](int x, int y) {
        return static_cast<const Uint32*>(px->pixels)[y * (px->pitch / 4) + x];
    };
    int differing = 0;
    for (int y = 0; y < px->h; y += 4)
        for (int x = 0; x < px->w; x += 4) differing += at(x, y) != at(0, 0);
    EXPECT_GT(differing, 500);
}

// A window on the GL (the accelerated renderer, asked for by name) draws
// its small art from shared atlas pages in batched calls: the showcase's
// sprites (walking, flipped, a turning crate, coins) and UI come out as the
// software renderer draws the same frame, but for the filtering's last bits.
TEST_F(EndToEndWindow, AGlWindowDrawsTheSamePictureAsSoftware) {
    const std::string frame = " --demo --frames 300 --dt 0.0166667 --screenshot ";
    // The GL driver keeps a few allocations for the life of the process and
    // is unloaded before the leak check, so they cannot be named in a
    // suppression: that one run is not checked for leaks (every other is).
    const test::GameRun gl =
        RunWindowed(frame + (dir_ / "art" / "gl.png").string(),
                    "SDL_RENDER_DRIVER=opengl ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
    ASSERT_EQ(gl.code, 0) << gl.output;
    if (gl.output.find("Renderer: opengl") == std::string::npos)
        GTEST_SKIP() << "no OpenGL renderer on this display";
    const test::GameRun software = test::RunGame("--headless --size 540x960 --seed 3 --store " +
                                                 (dir_ / "store2" / "prefs.db").string() + frame +
                                                 (dir_ / "art" / "software.png").string());
    ASSERT_EQ(software.code, 0) << software.output;
    engine::Assets reader(dir_.Path());
    const SDL_Surface* a = engine::AssetMedia::Pixels(*reader.GetTexture("gl"));
    const SDL_Surface* b = engine::AssetMedia::Pixels(*reader.GetTexture("software"));
    ASSERT_TRUE(a && b && a->w == b->w && a->h == b->h);
    int differing = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const Uint32 p = static_cast<const Uint32*>(a->pixels)[y * (a->pitch / 4) + x];
            const Uint32 q = static_cast<const Uint32*>(b->pixels)[y * (b->pitch / 4) + x];
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((p >> shift) & 255) - static_cast<int>((q >> shift) & 255)) >
                    26) {
                    ++differing;
                    break;
                }
        }
    // 0.2% measured (the art's edges filtered apart); one walker mirrored
    // the wrong way is 0.8%, art from the wrong cell or out of order more.
    EXPECT_LT(differing, a->w * a->h / 250) << gl.output;
}

}  // namespace
