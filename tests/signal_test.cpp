// SIGINT and SIGTERM stop the game in every way it runs: between two frames,
// the last one committed, with the dump of that frame, the usual exit codes
// of a program stopped by them (130, 143) and a line in the log.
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

struct Mode {
    const char* name;
    // Writes what the run needs into `dir`; returns its flags.
    std::string (*prepare)(const fs::path& dir);
    const char* environment;
};

const Mode kModes[] = {
    {"script",
     [](const fs::path& dir) {
         // Into a battle, so the store is written every frame, then a long wait.
         std::ofstream(dir / "long.txt")
             << "wait 6\nclick Canvas/NavigationBar/Home\nclick Canvas/MainMenu/Play\n"
                "wait 100000\n";
         return "--headless --dt 0.0166667 --script " + (dir / "long.txt").string();
     },
     ""},
    {"replay",
     [](const fs::path& dir) {
         std::ofstream out(dir / "long.jsonl");
         out << "{\"recording\": 1, \"seed\": 3}\n";
         for (int f = 1; f <= 400'000; ++f) out << "{\"f\": " << f << ", \"dt\": 0.0166667}\n";
         return "--replay " + (dir / "long.jsonl").string();
     },
     ""},
    {"soak", [](const fs::path&) { return std::string("--headless --dt 0.0166667 --soak 1000000"); }, ""},
    {"headless frames", [](const fs::path&) { return std::string("--headless --dt 0.0166667"); }, ""},
    {"window", [](const fs::path&) { return std::string("--no-ads"); },
     "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy"},
};

struct Stop {
    int signal;
    const char* name;
};

class Signals : public ::testing::TestWithParam<std::tuple<Mode, Stop>> {};

// The store of a dump, less the window's placement: a window saves it as it
// closes, after the dump.
std::string StoreOf(const fs::path& dump) {
    nlohmann::json kept = nlohmann::json::array();
    const auto doc = nlohmann::json::parse(test::ReadFile(dump));
    for (const auto& entry : doc["store"])
        if (entry["key"].get<std::string>().rfind("window.", 0) != 0) kept.push_back(entry);
    return kept.dump();
}

TEST_P(Signals, StopTheRunBetweenFramesWithTheLastOneCommitted) {
    const auto& [mode, stop] = GetParam();
    test::ScratchDir dir("hf_signals");
    const fs::path store = dir / "s/prefs.db";
    const std::string common =
        "--seed 3 --store " + store.string() + " --dump " + (dir / "end.json").string();
    test::GameChild game(common + " " + mode.prepare(dir / ""), dir / "game.log", mode.environment);
    ASSERT_TRUE(game.WaitForOutput("info: Running", 60)) << game.Output();
    // Frames under way (a script's first seconds, the soak's battles).
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    game.Signal(stop.signal);
    const int code = game.Wait(60);
    const std::string output = game.Output();
    ASSERT_EQ(code, 128 + stop.signal) << output;

    std::smatch said;
    const std::regex stopped(std::string("Stopped by ") + stop.name + " after ([0-9]+) frames");
    ASSERT_TRUE(std::regex_search(output, said, stopped)) << output;
    const uint64_t frames = std::stoull(said[1]);
    EXPECT_GT(frames, 0u);
    // The dump is of the last frame, and the store file holds what it held.
    const auto end = nlohmann::json::parse(test::ReadFile(dir / "end.json"));
    EXPECT_EQ(end["frame"], frames);
    const test::GameRun reread = test::RunGame("--headless --frames 0 --store " + store.string() +
                                               " --dump " + (dir / "again.json").string());
    ASSERT_EQ(reread.code, 0) << reread.output;
    EXPECT_EQ(StoreOf(dir / "again.json"), StoreOf(dir / "end.json"));
}

INSTANTIATE_TEST_SUITE_P(EveryMode, Signals,
                         ::testing::Combine(::testing::ValuesIn(kModes),
                                            ::testing::Values(Stop{SIGINT, "SIGINT"},
                                                              Stop{SIGTERM, "SIGTERM"})),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param).name) + "_" +
                                                std::get<1>(info.param).name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

}  // namespace
