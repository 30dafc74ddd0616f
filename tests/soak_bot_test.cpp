// The random player of long unattended runs: it reaches the buttons on
// screen, replays the same run from the same seed, and finds the way out of
// a screen that does not change.
#include <gtest/gtest.h>

#include "platform/script_hooks.h"
#include "platform/soak_bot.h"
#include "platform/ui_focus.h"
#include "support/ui_rig.h"

namespace {

struct BotRig : test::UiRig {
    engine::UiFocus focus{input, ui};
    BotRig() { scene.AddSystem(focus); }
    ~BotRig() { scene.RemoveSystem(focus); }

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
        return std::vector<uint64_t>{r.frames, r.taps, r.drags, r.keys, r.focusLosses,
                                     static_cast<uint64_t>(clicks.play), static_cast<uint64_t>(clicks.shop)};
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

TEST(SoakBot, ReportsGrowthOnlyAfterTheWarmUp) {
    engine::SoakBot::Report r;
    r.warmRssMiB = 200.0;
    r.endRssMiB = 210.0;
    EXPECT_DOUBLE_EQ(r.RssGrowthPercent(), 5.0);
    r.endRssMiB = 190.0;
    EXPECT_DOUBLE_EQ(r.RssGrowthPercent(), -5.0);
    r.warmRssMiB = 0.0;  // not measured
    EXPECT_DOUBLE_EQ(r.RssGrowthPercent(), 0.0);
    r.frames = 600;
    r.wallSeconds = 2.0;
    EXPECT_DOUBLE_EQ(r.FramesPerSecond(), 300.0);
    EXPECT_NE(r.Summary().find("300 frames/s"), std::string::npos);
}

}  // namespace
