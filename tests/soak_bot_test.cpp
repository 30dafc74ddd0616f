// The random player of long unattended runs: it reaches the buttons on
// screen, replays the same run from the same seed, and finds the way out of
// a screen that does not change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/host/memory_trend.h"
#include "platform/host/script_hooks.h"
#include "platform/host/soak_bot.h"
#include "platform/ui/ui_focus.h"
#include "support/game_process.h"
#include "support/scratch_dir.h"
#include "support/ui_rig.h"

namespace {

struct BotRig {
    engine::Scene scene;
    engine::Input input;
    engine::UiSystem ui{scene, input};
    engine::UiFocus focus{input, ui};
    engine::SystemHandle inputSystem = scene.AddSystem(input);
    engine::SystemHandle uiSystem = scene.AddSystem(ui);
    engine::SystemHandle focusSystem = scene.AddSystem(focus);

    engine::SceneObject& Canvas() { return test::UiRig::CanvasOn(scene); }

    engine::SoakBot Bot(uint64_t seed) {
        return engine::SoakBot(scene, focus, engine::PlayerScriptHooks(scene, input, nullptr), seed);
    }
};

constexpr double kDt = 1.0 / 60.0;

struct Clicks {
    int play = 0, shop = 0, back = 0, pause = 0;
};

// A menu of two buttons over a free area, like the main menu over the world.
void Menu(BotRig& rig, Clicks& clicks) {
    engine::SceneObject& canvas = rig.Canvas();
    test::UiRig::ButtonAt(canvas, "Play", {390, 900, 300, 120}, &clicks.play);
    test::UiRig::ButtonAt(canvas, "Shop", {390, 1100, 300, 120}, &clicks.shop);
}

TEST(SoakBot, TapsTheButtonsOnScreenAndPlaysTheWholeTime) {
    BotRig rig;
    Clicks clicks;
    Menu(rig, clicks);
    engine::SoakBot bot = rig.Bot(7);
    bot.draw = nullptr;
    const engine::SoakBot::Report r = bot.Run(60.0, kDt);
    EXPECT_NEAR(r.gameSeconds, 60.0, 1e-9);
    EXPECT_EQ(r.frames, 3600u);
    EXPECT_EQ(r.frames, rig.scene.Time().frame);
    EXPECT_GT(r.taps, 0u);
    EXPECT_GT(r.drags, 10u);
    EXPECT_GT(r.keys, 0u);
    // Every tap lands on a button that is there: both are reached.
    EXPECT_GT(clicks.play, 0);
    EXPECT_GT(clicks.shop, 0);
    EXPECT_LE(static_cast<uint64_t>(clicks.play + clicks.shop), r.taps + r.drags);
    EXPECT_GT(r.endRssMiB, 0.0);
}

TEST(SoakBot, TheSameSeedPlaysTheSameRun) {
    auto run = [](uint64_t seed) {
        BotRig rig;
        Clicks clicks;
        Menu(rig, clicks);
        const engine::SoakBot::Report r = rig.Bot(seed).Run(30.0, kDt);
        return std::vector<uint64_t>{r.frames,
                                     r.taps,
                                     r.drags,
                                     r.keys,
                                     r.focusLosses,
                                     static_cast<uint64_t>(clicks.play),
                                     static_cast<uint64_t>(clicks.shop)};
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

TEST(SoakBot, AScreenThatDoesNotChangeIsLeftByItsBackButtonFirst) {
    BotRig rig;
    Clicks clicks;
    engine::SceneObject& canvas = rig.Canvas();
    // Neither button changes the screen, so the bot stays stuck on it.
    test::UiRig::ButtonAt(canvas, "PauseButton", {900, 40, 140, 140}, &clicks.pause);
    test::UiRig::ButtonAt(canvas, "Back", {40, 40, 140, 140}, &clicks.back);
    engine::SoakBot bot = rig.Bot(11);
    bot.stuckSeconds = 2.0;
    const engine::SoakBot::Report r = bot.Run(60.0, kDt);
    EXPECT_GE(r.waysOut, 10u);
    EXPECT_GE(static_cast<uint64_t>(clicks.back), r.waysOut);
    EXPECT_LT(clicks.pause, clicks.back);
}

TEST(SoakBot, ReportsFramesASecondAndTheMemoryFloor) {
    engine::SoakBot::Report r;
    r.frames = 600;
    r.wallSeconds = 2.0;
    r.floorsMiB = {180.0, 181.5};
    r.growthPercent = 0.83;
    EXPECT_DOUBLE_EQ(r.FramesPerSecond(), 300.0);
    EXPECT_NE(r.Summary().find("300 frames/s"), std::string::npos) << r.Summary();
    EXPECT_NE(r.Summary().find("after the warm-up 180.0, 181.5 MiB (+0.83 % along the trend)"),
              std::string::npos)
        << r.Summary();
}

// Resident memory over a run of 300 s, read four times a second: a base,
// what battles add while they last, and what a leak adds for good.
struct Trace {
    const char* name;
    double leakMiBPerMinute;
    bool battles;       // 40 s battles of +60 MiB every 70 s, the last one still under way at the end
    bool warmupGrowth;  // +50 MiB of caches filling over the first minute
    bool expectLeak;
};

double Resident(const Trace& t, double s) {
    double mib = 180.0;
    if (t.battles && std::fmod(s, 70.0) > 30.0)
        mib += 60.0 * std::min(1.0, (std::fmod(s, 70.0) - 30.0) / 5.0);
    if (t.battles && s > 285.0) mib += 60.0;  // a busy end: the last window's peak is a battle's
    if (t.warmupGrowth) mib += 50.0 * std::min(1.0, s / 60.0);
    return mib + t.leakMiBPerMinute * s / 60.0;
}

TEST(MemoryTrend, AGrowingFloorIsALeakAndTheSwingOfABattleIsNot) {
    const Trace traces[] = {
        {"flat", 0.0, false, false, false},
        {"battles come and go", 0.0, true, false, false},
        {"caches fill during the warm-up", 0.0, true, true, false},
        {"a leak of 2 MiB a minute", 2.0, false, false, true},
        {"the same leak under battles", 2.0, true, true, true},
    };
    for (const Trace& t : traces) {
        SCOPED_TRACE(t.name);
        engine::MemoryTrend trend(90.0);
        for (int i = 0; i <= 1200; ++i) trend.Add(i * 0.25, Resident(t, i * 0.25));
        const std::vector<double> floors = trend.Floors();
        ASSERT_EQ(floors.size(), 6u);
        // From the first window to the last (5 windows of 35 s) the leak
        // adds 5.8 MiB; the percentage is of the floors' median.
        std::vector<double> sorted = floors;
        std::sort(sorted.begin(), sorted.end());
        const double grownMiB = trend.GrowthPercent() / 100.0 * (sorted[2] + sorted[3]) / 2.0;
        EXPECT_NEAR(grownMiB, t.expectLeak ? 2.0 * 175.0 / 60.0 : 0.0, 0.6);
    }
}

TEST(SoakGate, ALeakInTheRealGameFailsTheSoak) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP()
        << "AddressSanitizer's quarantine keeps freed memory resident and hands it out again, so resident "
           "memory does not show a leak there (its leak checker does); the Release build runs this";
#endif
    // 32 KiB a frame, kept and touched: the floor climbs by tens of MiB.
    test::ScratchDir dir("hf_soak_gate");
    const std::string soak =
        "--headless --seed 1 --dt 0.05 --soak 200 --store " + (dir / "s/prefs.db").string();
    const test::GameRun leaking = test::RunGame(soak, "HORDEFALL_SOAK_LEAK_BYTES=32768");
    EXPECT_EQ(leaking.code, 4) << leaking.output;
    EXPECT_NE(leaking.output.find(
                  "error: The soak's memory floor grew by more than 5.00 % after the warm-up: a leak"),
              std::string::npos)
        << leaking.output;
    // A run too short to judge says so, and passes.
    const test::GameRun brief =
        test::RunGame("--headless --seed 1 --dt 0.05 --soak 30 --store " + (dir / "t/prefs.db").string(),
                      "HORDEFALL_SOAK_LEAK_BYTES=32768");
    EXPECT_EQ(brief.code, 0) << brief.output;
    EXPECT_NE(brief.output.find("its floor after the warm-up not judged"), std::string::npos) << brief.output;
}

TEST(MemoryTrend, OneWindowWithoutACalmMomentMakesNoTrend) {
    engine::MemoryTrend trend(0.0, 6);
    for (int s = 0; s < 600; ++s) trend.Add(s, s >= 500 ? 400.0 : 200.0);  // the last window is all battle
    EXPECT_EQ(trend.Floors().back(), 400.0);
    EXPECT_DOUBLE_EQ(trend.GrowthPercent(), 0.0);
}

TEST(MemoryTrend, TooFewSamplesMeasureNothing) {
    engine::MemoryTrend none;
    EXPECT_TRUE(none.Floors().empty());
    EXPECT_DOUBLE_EQ(none.GrowthPercent(), 0.0);
    engine::MemoryTrend one;
    one.Add(1.0, 100.0);
    EXPECT_TRUE(one.Floors().empty());
    EXPECT_DOUBLE_EQ(one.GrowthPercent(), 0.0);
}

}  // namespace
