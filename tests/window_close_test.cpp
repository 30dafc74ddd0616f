// Closing the window: the window tells whoever hosts it (and ends nothing
// itself), and the game started as a player starts it stops cleanly there,
// with the fixed frame time and with the real clock.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/render/window.h"
#include "support/game_process.h"
#include "support/scratch_dir.h"

namespace {

TEST(WindowClose, AClosedWindowCallsItsHostOnceAndSaysSo) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::unique_ptr<engine::Window> window = engine::Window::Open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->PumpEvents());  // no hook set: nothing to call, nothing breaks
    int calls = 0;
    window->onClose = [&calls] { ++calls; };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_FALSE(window->PumpEvents());
    EXPECT_TRUE(window->CloseRequested());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(window->PumpEvents());  // closed stays closed, and is told once
    EXPECT_EQ(calls, 1);
}

TEST(WindowClose, ClosingTheGamesWindowEndsTheRunCleanly) {
    const struct {
        const char* clock;
        const char* args;
    } cases[] = {{"fixed frame time", "--dt 0.0166667"}, {"real clock", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock);
        test::ScratchDir dir("hf_window_close");
        std::ofstream(dir / "close.txt") << "60 quit\n";
        const test::GameRun run =
            test::RunGame("--seed 5 --frames 100000 --no-ads " + std::string(c.args) + " --store " +
                              (dir / "prefs.db").string(),
                          "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HORDEFALL_TEST_EVENTS=" +
                              (dir / "close.txt").string());
        ASSERT_EQ(run.code, 0) << run.output;
        EXPECT_NE(run.output.find("Running in the window"), std::string::npos) << run.output;
        // At the frame the close came in, or the next: not the 100000 asked for.
        const size_t at = run.output.find("Stopped after ");
        ASSERT_NE(at, std::string::npos) << run.output;
        const int frames = std::atoi(run.output.c_str() + at + 14);
        EXPECT_GE(frames, 60) << run.output;
        EXPECT_LE(frames, 61) << run.output;
        EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;
    }
}

}  // namespace
