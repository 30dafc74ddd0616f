// End to end: the real game driven by the scripts in tests/e2e, headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/scripted_game.h"

namespace {

namespace fs = std::filesystem;

using Outcome = test::GameRun;
using test::ReadFile;

using EndToEnd = test::ScriptedGame;
using test::RunGame;

TEST_F(EndToEnd, PlayPauseResumeDieFinishBack) {
    const Outcome r = RunScript("battle_to_death.txt", dir_ / "death.json");
    ASSERT_EQ(r.code, 0) << r.output;
    // The message must come exactly once: a death reported again on a later frame would make the
    // count 2.
    EXPECT_EQ(Count(r.output, "You are Death"), 1) << r.output;
    // The dump is taken at the script's end, after the death, so 100 here means that health was
    // filled up again on the way out.
    EXPECT_EQ(FieldsIn(dir_ / "death.json", "GameManager", "GameManager")["Health"], 100.0);
}

TEST_F(EndToEnd, PlayPauseBack) {
    const Outcome r = RunScript("pause_and_leave.txt", dir_ / "leave.json");
    ASSERT_EQ(r.code, 0) << r.output;
    // Leaving through pause must not pass through the death path.
    EXPECT_EQ(Count(r.output, "You are Death"), 0);
}

TEST_F(EndToEnd, TheSameRunGivesByteIdenticalDumps) {
    // The last argument names the run's store. Two names keep the second run from starting on what
    // the first one saved, which could change the dump.
    const Outcome first = RunScript("battle_to_death.txt", dir_ / "first.json", "a");
    const Outcome second = RunScript("battle_to_death.txt", dir_ / "second.json", "b");
    ASSERT_EQ(first.code, 0) << first.output;
    ASSERT_EQ(second.code, 0) << second.output;
    const std::string a = ReadFile(dir_ / "first.json");
    // Guards the comparison below: two empty dumps would be equal as well.
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, ReadFile(dir_ / "second.json"));
}

TEST_F(EndToEnd, AScriptErrorNamesFileAndLineAndIsTheLastWord) {
    const fs::path script = dir_ / "bad.txt";
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // the game opens the script. The faulty click stands on the second line, hence the \":2:\"
    // expected below.
    std::ofstream(script) << "wait 0.5\nclick Canvas/Pause/Resume\nframes 10\n";
    const Outcome r = RunGame("--headless --dt 0.0166667 --store " + (dir_ / "s" / "prefs.db").string() +
                              " --script " + script.string());
    EXPECT_EQ(r.code, 1);
    const std::string last = script.string() + ":2: cannot click \"Canvas/Pause/Resume\": it is not active\n";
    // Without this check a shorter output would make the unsigned subtraction below wrap round,
    // and substr would throw instead of the test failing with the output shown.
    ASSERT_GE(r.output.size(), last.size()) << r.output;
    EXPECT_EQ(r.output.substr(r.output.size() - last.size()), last) << r.output;
}

TEST_F(EndToEnd, ARecordingReplaysHeadlessToTheSameEnd) {
    // A player's session: past the splash, a tap on the home tab, a tap on
    // the play button, then wait.
    const fs::path recording = dir_ / "session.jsonl";
    // 480 frames of 1/60 s are 8 seconds; the second tap lifts at frame 403, which leaves 77
    // frames for the battle to start.
    constexpr int kFrames = 480;
    {
        // The enclosing block closes the stream, so the whole recording is on disk before the
        // first replay reads it.
        std::ofstream out(recording);
        out << "{\"recording\": 1, \"version\": \"test\", \"seed\": 5}\n";
        struct Tap {
            int down;
            int y;
        };
        for (int f = 1; f <= kFrames; ++f) {
            // Each tap is held for three frames: down at 380 and up at 383, then down at 400 and
            // up at 403. They don't overlap, so the first finger is off before the second lands.
            for (const Tap t : {Tap{380, 1814}, Tap{400, 1515}}) {
                if (f == t.down)
                    out << "{\"f\": " << f << ", \"e\": \"down\", \"x\": 540, \"y\": " << t.y << "}\n";
                if (f == t.down + 3)
                    out << "{\"f\": " << f << ", \"e\": \"up\", \"x\": 540, \"y\": " << t.y << "}\n";
            }
            // Closes the frame: its events are written ahead of this line under the same frame
            // number.
            out << "{\"f\": " << f << ", \"dt\": 0.016666666666666666}\n";
        }
    }
    // Replays into a store and a dump named after the run, and returns the dump's text. The checks
    // are EXPECT because ASSERT returns void, which a lambda returning a string does not allow.
    auto replay = [&](const std::string& run) {
        const Outcome r =
            RunGame("--replay " + recording.string() + " --store " + (dir_ / run / "prefs.db").string() +
                    " --dump " + (dir_ / (run + ".json")).string());
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find("seed 5"), std::string::npos) << r.output;
        return ReadFile(dir_ / (run + ".json"));
    };
    const std::string first = replay("a");
    EXPECT_EQ(first, replay("b"));
    const auto dump = nlohmann::json::parse(first);
    EXPECT_EQ(dump["frame"], kFrames);
    // Stays false if the dump has no Controller, so a missing object fails the test too.
    bool started = false;
    for (const auto& o : dump["objects"])
        if (o["path"] == "Controller") started = o["components"][0]["fields"]["GameStart"].get<bool>();
    EXPECT_TRUE(started);  // the press reached the play button
}

}  // namespace

namespace {

// A copy of the shipped content whose game scene lost one reference.
fs::path BrokenContent(const fs::path& dir) {
    // Art and sounds are linked because they are not changed; the scenes are written out as real
    // files, so that editing or removing one leaves the shipped content alone.
    const fs::path content = fs::path(HF_SOURCE_DIR) / "content";
    const fs::path copy = dir / "content";
    fs::create_directories(copy / "scenes");
    fs::create_directory_symlink(content / "art", copy / "art");
    fs::create_directory_symlink(content / "sounds", copy / "sounds");
    for (const auto& entry : fs::directory_iterator(content / "scenes")) {
        std::string text = ReadFile(entry.path());
        if (entry.path().filename() == "game.json") {
            const std::string bound = "\"HealthBar\": \"Canvas/GamePlay/Health/HealthBar#Image\"";
            const size_t at = text.find(bound);
            EXPECT_NE(at, std::string::npos);
            // EXPECT does not stop the function, and replace at npos would throw.
            if (at != std::string::npos) text.replace(at, bound.size(), "\"HealthBar\": null");
        }
        std::ofstream(copy / "scenes" / entry.path().filename()) << text;
    }
    return copy;
}

TEST_F(EndToEnd, AMissingGameSceneIsNamedNotABlackScreen) {
    const fs::path content = BrokenContent(dir_);
    // Removes the copy's own file, so the broken reference plays no part here.
    fs::remove(content / "scenes" / "game.json");
    const Outcome r = RunGame("--headless --frames 5 --dt 0.02 --store " + (dir_ / "s" / "prefs.db").string(),
                              "HORDEFALL_CONTENT=" + content.string());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("The game scene cannot be loaded: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("game.json is missing"), std::string::npos) << r.output;
}

TEST_F(EndToEnd, AFaultInTheGameIsReportedAndKeepsTheStore) {
    const fs::path content = BrokenContent(dir_);
    const fs::path script = dir_ / "play.txt";
    std::ofstream(script) << "wait 6\nclick Canvas/NavigationBar/Home\nclick Canvas/MainMenu/Play\nwait 2\n";
    const Outcome r = RunGame("--headless --dt 0.0166667 --store " + (dir_ / "s" / "prefs.db").string() +
                                  " --script " + script.string(),
                              "HORDEFALL_CONTENT=" + content.string());
    // A fault during play has its own exit code, apart from the 1 of a missing scene or a script
    // error.
    EXPECT_EQ(r.code, 3) << r.output;
    EXPECT_NE(r.output.find("The game stopped on a fault in frame"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("empty reference"), std::string::npos) << r.output;
    // What the game stored before the fault is still there.
    const Outcome again =
        RunGame("--headless --frames 2 --dt 0.02 --store " + (dir_ / "s" / "prefs.db").string());
    // Same store path, but without the content override, so this launch runs on the shipped scenes
    // and must open what the stopped run left behind.
    EXPECT_EQ(again.code, 0) << again.output;
    EXPECT_EQ(again.output.find("corrupt"), std::string::npos) << again.output;
}

}  // namespace
