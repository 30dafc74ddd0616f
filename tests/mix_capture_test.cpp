// The game's own mix, as a player hears it: a launch, the home screen's
// music, then a battle of a big horde with every weapon, captured from the
// mixer's output (SDL's disk driver, in real time) and measured.
#include <gtest/gtest.h>

#include <fstream>

#include "loudness.h"
#include "support/game_process.h"
#include "support/scratch_dir.h"

namespace {

TEST(MixCapture, AHordeBattleNeverClipsAndTheMusicPlays) {
    test::ScratchDir dir("mix_capture");
    std::ofstream(dir / "session.txt") << "wait 6\n"
                                          "click Canvas/NavigationBar/Home\n"
                                          "wait 3\n"
                                          "click Canvas/MainMenu/Play\n"
                                          "wait 8\n";
    const test::GameRun run =
        test::RunGame("--headless --seed 1 --dt 0.0166667 --horde 300 --horde-arsenal --store " +
                      (dir / "prefs.db").string() + " --sound-capture " + (dir / "mix.wav").string() +
                      " --script " + (dir / "session.txt").string());
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.output.find("Writing to file"), std::string::npos) << run.output;  // no driver chatter
    std::string error;
    const auto pcm = mixcheck::ReadWav(dir / "mix.wav", error);
    ASSERT_TRUE(pcm) << error;
    ASSERT_GT(pcm->Seconds(), 15.0);
    EXPECT_EQ(pcm->rate, 44100);
    EXPECT_EQ(pcm->channels, 2);

    const mixcheck::Measure whole = mixcheck::MeasureMix(*pcm);
    EXPECT_EQ(whole.clipped, 0u);
    EXPECT_LE(whole.peakDbfs, -1.0);
    const mixcheck::Measure menu = mixcheck::MeasureMix(mixcheck::Slice(*pcm, 6.2, 9.0));
    EXPECT_GT(menu.lufs, -24.0) << "the menu theme is missing";
    const mixcheck::Measure battle = mixcheck::MeasureMix(mixcheck::Slice(*pcm, 11.0, 17.0));
    EXPECT_GT(battle.lufs, -24.0) << "the battle is silent";
}

}  // namespace
