// End to end: a game in a window (SDL's dummy video driver, no display) played
// through SDL's own event queue and recorded with --record, then replayed
// headless with --replay: the replay ends in the very state of the window.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "support/game_child.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const char* const kWindow = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy";

// A player in a 540x960 window: a move at once (the first frame's event),
// the home tab and play once the splash is gone, the joystick dragged about
// in the battle, a key, a lost focus, Escape.
const char* const kPlayer =
    "1 mousemove 100 100\n"
    "360 mousedown 270 907\n362 mouseup 270 907\n"
    "380 mousedown 270 762\n382 mouseup 270 762\n"
    "500 mousedown 270 600\n510 mousemove 300 560\n540 mousemove 200 500\n600 mousemove 350 700\n"
    "700 mousemove 270 650\n800 mouseup 270 650\n"
    "850 keydown Left\n900 keyup Left\n950 focuslost\n1000 keydown Escape\n1002 keyup Escape\n";

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(WindowRecording, APlayedWindowReplaysHeadlessToTheSameEndState) {
    test::ScratchDir dir("hf_window_recording");
    std::ofstream(dir / "player.txt") << kPlayer;
    const test::GameRun window = test::RunGame(
        "--seed 5 --dt 0.0166667 --frames 1100 --store " + (dir / "a/prefs.db").string() + " --record " +
            (dir / "play.jsonl").string() + " --dump " + (dir / "window.json").string(),
        std::string(kWindow) + " HORDEFALL_TEST_EVENTS=" + (dir / "player.txt").string());
    ASSERT_EQ(window.code, 0) << window.output;
    const std::string recording = test::ReadFile(dir / "play.jsonl");
    EXPECT_EQ(Count(recording, "\"dt\""), 1100);
    EXPECT_NE(recording.find("{\"f\": 1, \"e\": \"move\""), std::string::npos)
        << "the first frame's event is frame 1's";
    EXPECT_EQ(recording.find("{\"f\": 0,"), std::string::npos);

    const test::GameRun replay =
        test::RunGame("--replay " + (dir / "play.jsonl").string() + " --store " +
                      (dir / "b/prefs.db").string() + " --dump " + (dir / "replay.json").string());
    ASSERT_EQ(replay.code, 0) << replay.output;
    EXPECT_EQ(test::ReadFile(dir / "replay.json"), test::ReadFile(dir / "window.json"));
    // And the window played a battle worth replaying: kills and pickups.
    int kills = 0;
    const auto end = nlohmann::json::parse(test::ReadFile(dir / "window.json"));
    for (const auto& entry : end["store"])
        if (entry["key"] == "CurrentKilled") kills = entry["value"];
    EXPECT_GT(kills, 0);
}

TEST(WindowRecording, AKilledWindowsRecordingReplaysUpToItsLastWholeFrame) {
    test::ScratchDir dir("hf_window_killed");
    std::ofstream(dir / "player.txt") << "1 mousemove 100 100\n20 mousedown 270 600\n40 mousemove 300 500\n";
    const fs::path file = dir / "play.jsonl";
    test::GameChild window("--seed 5 --store " + (dir / "a/prefs.db").string() + " --record " + file.string(),
                           dir / "window.log",
                           std::string(kWindow) + " HORDEFALL_TEST_EVENTS=" + (dir / "player.txt").string());
    // Every frame is in the file as it ends: wait for a second and more of them.
    for (int i = 0; i < 600 && Count(test::ReadFile(file), "\"dt\"") < 90; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    window.Signal(SIGKILL);
    ASSERT_EQ(window.Wait(30), 128 + SIGKILL);
    std::string text = test::ReadFile(file);
    ASSERT_GE(Count(text, "\"dt\""), 90) << window.Output();
    // What a kill in the middle of a write leaves: a line cut short.
    const size_t whole = text.rfind('\n') + 1;
    text.resize(whole);
    const int frames = Count(text, "\"dt\"");
    std::ofstream(file, std::ios::trunc | std::ios::binary)
        << text << "{\"f\": " << frames + 1 << ", \"e\": \"mo";

    const test::GameRun replay =
        test::RunGame("--replay " + file.string() + " --store " + (dir / "b/prefs.db").string() + " --dump " +
                      (dir / "replay.json").string());
    ASSERT_EQ(replay.code, 0) << replay.output;
    EXPECT_EQ(Count(replay.output, "the last line is cut short"), 1) << replay.output;
    EXPECT_NE(replay.output.find("Stopped after " + std::to_string(frames) + " frames"), std::string::npos)
        << replay.output;
    EXPECT_EQ(nlohmann::json::parse(test::ReadFile(dir / "replay.json"))["frame"], frames);
}

}  // namespace
