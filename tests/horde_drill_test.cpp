// The horde drill (--horde): in the shipped scene it keeps the horde at its
// size through a battle, keeps the soldier alive and the battle going, stays
// out of the menus, switches the arsenal on, and logs the frame rate every 5 s.
#include <gtest/gtest.h>

#include <string>

#include "battle/boolean_manager.h"
#include "battle/game_manager.h"
#include "battle/horde_drill.h"
#include "battle/ui_manager.h"
#include "platform/core/scene.h"
#include "support/game_scene.h"
#include "support/log_capture.h"
#include "weapons/sprite_weapons.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

class HordeDrillTest : public test::GameSceneTest {
protected:
    HordeDrillTest() : GameSceneTest(23) {}

    game::HordeDrill& AddDrill(int enemies, bool arsenal = false) {
        auto& drill = At("GameManager").Add<game::HordeDrill>();
        drill.Enemies = enemies;
        drill.Arsenal = arsenal;
        return drill;
    }
    void Run(double seconds) {
        for (double t = 0.0; t < seconds; t += kDt) scene.RunFrame(kDt);
    }
    // Past the splash, then PLAY and its 0.7 s start.
    void StartBattle() {
        Run(7.0);
        ASSERT_FALSE(Boolean().GameStart);
        At("UI").Get<game::UIManager>()->PlayBtn();
        Run(1.0);
        ASSERT_TRUE(Boolean().GameStart);
    }
    size_t Enemies() const { return scene.FindAllWithTag("Enemy").size(); }
    size_t Zombies() const {
        size_t n = 0;
        for (engine::SceneObject* e : scene.FindAllWithTag("Enemy")) n += e->Name() == "Zombie(Clone)";
        return n;
    }
    game::GameManager& Hub() { return *At("GameManager").Get<game::GameManager>(); }
    game::BooleanManager& Boolean() { return *At("Controller").Get<game::BooleanManager>(); }
    game::SpriteWeapons& Weapons() { return *At("Weapons").Get<game::SpriteWeapons>(); }
    int WeaponsOn() {
        game::SpriteWeapons& w = Weapons();
        int on = 0;
        for (const auto* o : {&w.ProtecteurGreen, &w.DroneA, &w.DroneB, &w.DroneC, &w.BrikWall, &w.Gun,
                              &w.SprineA, &w.SprineB, &w.Ball, &w.SalsaRanshom, &w.FireGase, &w.Aguel})
            on += (*o)->ActiveInHierarchy();
        return on;
    }
};

TEST(FrameRateWindow, MeasuresFramesOverFiveSecondsOfFrameTime) {
    const game::FrameRate r = game::MeasureFrameRate(300, 5.0);
    EXPECT_DOUBLE_EQ(r.fps, 60.0);
    EXPECT_NEAR(r.ms, 16.6667, 1e-4);
    EXPECT_DOUBLE_EQ(game::MeasureFrameRate(0, 5.0).fps, 0.0);
    EXPECT_DOUBLE_EQ(game::MeasureFrameRate(10, 0.0).ms, 0.0);

    // Uneven frames: 40 of 0.1 s then 0.05 s ones fill 5 s at frame 60.
    game::FrameRateWindow window;
    for (int i = 0; i < 40; ++i) EXPECT_FALSE(window.Add(0.1));
    for (int i = 0; i < 19; ++i) EXPECT_FALSE(window.Add(0.05)) << i;
    const auto reading = window.Add(0.05);
    ASSERT_TRUE(reading);
    EXPECT_NEAR(reading->fps, 12.0, 1e-9);
    EXPECT_NEAR(reading->ms, 5000.0 / 60.0, 1e-9);
    // A fresh window after a reading, and 1/60 s frames fill it at 300.
    EXPECT_EQ(window.Frames(), 0);
    for (int i = 0; i < 299; ++i) ASSERT_FALSE(window.Add(1.0 / 60.0)) << i;
    const auto sixty = window.Add(1.0 / 60.0);
    ASSERT_TRUE(sixty);
    EXPECT_NEAR(sixty->fps, 60.0, 1e-6);

    EXPECT_EQ(game::HordeDrillLine(500, {58.33, 17.14}),
              "Horde drill: 500 enemies, 58.3 frames a second, 17.1 ms a frame");
    EXPECT_EQ(game::HordeDrillLine(7, {60.0, 1000.0 / 60.0}),
              "Horde drill: 7 enemies, 60.0 frames a second, 16.7 ms a frame");
}

TEST_F(HordeDrillTest, TheMenuIsLeftAlone) {
    test::LogCapture log;
    game::HordeDrill& drill = AddDrill(300, true);
    Run(7.0);
    Hub().Health = 42.0f;
    Run(8.0);
    EXPECT_FALSE(drill.BattleRunning());
    EXPECT_EQ(Enemies(), 0u);
    EXPECT_EQ(Hub().Health, 42.0f);
    EXPECT_EQ(WeaponsOn(), 0);
    EXPECT_EQ(log.Containing("Horde drill:"), 0);
}

TEST_F(HordeDrillTest, KeepsTheHordeAtItsSizeAndLogsTheFrameRateEveryFiveSeconds) {
    test::LogCapture log;
    constexpr size_t kHorde = 250;
    game::HordeDrill& drill = AddDrill(kHorde);
    StartBattle();
    EXPECT_TRUE(drill.BattleRunning());
    size_t least = SIZE_MAX, most = 0;
    for (int frame = 0; frame < 600; ++frame) {  // 10 s more
        scene.RunFrame(kDt);
        const size_t n = Enemies();
        least = std::min(least, n);
        most = std::max(most, n);
    }
    // Kills after the frame's top-up leave a few short until the next one;
    // the level's own spawners add their few on top.
    EXPECT_GE(least, kHorde - 10);
    EXPECT_LE(most, kHorde + 40);
    EXPECT_GE(Zombies(), kHorde - 40);
    // Ring 6 to 20 around the soldier (a frame's walk aside).
    const engine::Vec3 at = At("World/Player").Position();
    for (engine::SceneObject* e : scene.FindAllWithTag("Enemy")) {
        if (e->Name() != "Zombie(Clone)") continue;
        EXPECT_LT((e->Position() - at).Magnitude(), 20.5f);
    }
    // 11 s of battle at 60 frames a second: two readings so far.
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Horde drill:"), 2);
    EXPECT_EQ(
        log.Count(engine::LogLevel::Info, "Horde drill: 250 enemies, 60.0 frames a second, 16.7 ms a frame"),
        2);
}

TEST_F(HordeDrillTest, TheSoldierOutlivesTheHordeUntilTheDrillStops) {
    test::LogCapture quiet;
    game::HordeDrill& drill = AddDrill(400);
    StartBattle();
    auto* flow = At("UI").Get<game::UIManager>();
    for (int s = 0; s < 90; ++s) {  // he lasts about a minute without the drill
        Run(1.0);
        ASSERT_FALSE(flow->FinishScreenB) << "dead after " << s << " s";
        ASSERT_FALSE(At("Canvas/WeaponOffer").ActiveSelf()) << s;
    }
    EXPECT_TRUE(Boolean().GameStart);
    EXPECT_EQ(Hub().Health, 100.0f);
    EXPECT_TRUE(Hub().AvailabelWeapon);  // never paused by an offer
    EXPECT_GT(Hub().CurrentKilled, 0);
    // A level bar filled meanwhile (a heap of diamonds) opens no offer.
    const int levels = Hub().CurrentReload;
    Hub().ValureLevel = 60.0f;
    for (int frame = 0; frame < 60; ++frame) {
        scene.RunFrame(kDt);
        ASSERT_FALSE(At("Canvas/WeaponOffer").ActiveSelf()) << frame;
    }
    EXPECT_EQ(Hub().ValureLevel, 0.0f);
    EXPECT_EQ(Hub().CurrentReload, levels);  // the level-up never came

    // Without the drill the same horde kills him.
    drill.SetEnabled(false);
    Run(40.0);
    EXPECT_TRUE(flow->FinishScreenB);
}

TEST_F(HordeDrillTest, TheArsenalGoesOnWithEveryBattle) {
    AddDrill(50, true);
    StartBattle();
    EXPECT_EQ(WeaponsOn(), 12);
    At("UI").Get<game::UIManager>()->BackBtn();
    Run(1.5);
    EXPECT_FALSE(Boolean().GameStart);
    EXPECT_EQ(WeaponsOn(), 0);
    EXPECT_EQ(Enemies(), 0u);  // the horde leaves with the battle
    At("UI").Get<game::UIManager>()->PlayBtn();
    Run(1.0);
    EXPECT_EQ(WeaponsOn(), 12);
}

TEST_F(HordeDrillTest, WithoutTheArsenalTheBattleStartsAsUsual) {
    AddDrill(50, false);
    StartBattle();
    EXPECT_EQ(WeaponsOn(), 0);
}

}  // namespace
