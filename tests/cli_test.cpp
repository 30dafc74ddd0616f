// The game's command line, run as a player or a script would run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/command_line.h"
#include "support/game_process.h"
#include "support/scratch_dir.h"

namespace {

using test::GameRun;
using test::RunGame;

TEST(CommandLine, BadFlagsGetOneLineNamingTheFlagAndExitCode2) {
    struct Case {
        const char* args;
        const char* expected;
    };
    // Several rows sit one step outside a limit, such as 0 and 5001 for a range of 1 to 5000, or
    // 16385 for 16384. The size 0x10 is a width of 0, not a hexadecimal number. The quotes around
    // ' 10x10' keep its leading blank inside the argument.
    const Case cases[] = {
        {"--bogus", "hordefall: unknown flag --bogus (see --help)\n"},
        {"stray", "hordefall: unexpected argument stray (see --help)\n"},
        {"--seed", "hordefall: flag --seed needs a value N\n"},
        {"--seed -4", "hordefall: flag --seed expects a non-negative integer, got \"-4\"\n"},
        {"--frames 1x", "hordefall: flag --frames expects an integer, got \"1x\"\n"},
        {"--dt 0", "hordefall: flag --dt expects a value from"},
        {"--dt nan", "hordefall: flag --dt expects a number, got \"nan\"\n"},
        {"--headless=yes", "hordefall: flag --headless takes no value\n"},
        {"--log-level loud",
         "hordefall: flag --log-level expects debug, info, warning or error, got \"loud\"\n"},
        {"--horde-arsenal", "hordefall: flag --horde-arsenal needs --horde N\n"},
        {"--horde 0", "hordefall: flag --horde expects a value from 1 to 5000, got 0\n"},
        {"--horde 5001", "hordefall: flag --horde expects a value from 1 to 5000, got 5001\n"},
        {"--size 10x10garbage",
         "hordefall: flag --size expects WIDTHxHEIGHT, each from 1 to 16384, got \"10x10garbage\"\n"},
        {"--size 10", "hordefall: flag --size expects WIDTHxHEIGHT, each from 1 to 16384, got \"10\"\n"},
        {"--size 0x10", "hordefall: flag --size expects WIDTHxHEIGHT, each from 1 to 16384, got \"0x10\"\n"},
        {"--size 16385x10",
         "hordefall: flag --size expects WIDTHxHEIGHT, each from 1 to 16384, got \"16385x10\"\n"},
        {"--size ' 10x10'",
         "hordefall: flag --size expects WIDTHxHEIGHT, each from 1 to 16384, got \" 10x10\"\n"},
        {"--size -5x10",
         "hordefall: flag --size expects WIDTHxHEIGHT, each from 1 to 16384, got \"-5x10\"\n"},
        {"--screenshot a.png --script b.txt",
         "hordefall: flag --screenshot does not go with --script (a script takes its pictures with its "
         "screenshot "
         "command)\n"},
        {"--screenshot a.png --replay b.jsonl", "hordefall: flag --screenshot does not go with --replay"},
        {"--screenshot a.png --soak 10", "hordefall: flag --screenshot does not go with --soak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const GameRun r = RunGame(c.args);
        EXPECT_EQ(r.code, 2);
        // rfind with position 0 only matches at the very start, so this is a prefix test. Rows
        // without a closing newline therefore check just the beginning of the message, and the
        // newline count below still holds them to one line.
        EXPECT_EQ(r.output.rfind(c.expected, 0), 0u) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1);
    }
}

TEST(CommandLine, HelpAndVersion) {
    const GameRun help = RunGame("--help");
    EXPECT_EQ(help.code, 0);
    // The value names are part of the search text, so the help has to show that a flag takes a
    // value and not just list the flag.
    for (const char* flag : {"--seed N", "--store PATH", "--headless", "--frames N", "--dt S", "--log-level"})
        EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
    const GameRun version = RunGame("--version");
    EXPECT_EQ(version.code, 0);
    // HF_VERSION is joined to the neighbouring literals when the test is compiled. The comparison
    // is exact, so any extra output fails it.
    EXPECT_EQ(version.output, "hordefall " HF_VERSION "\n");
}

TEST(CommandLine, HeadlessFramesRunAndLogTheSeed) {
    const test::ScratchDir dir("hf_cli_frames");
    const std::string store = (dir / "store" / "prefs.db").string();  // the game makes the folder
    // This uses the --flag=value form for the store, while the other flags have their values as
    // separate arguments. Both have to work on one command line.
    const GameRun r = RunGame("--headless --frames 5 --dt 0.02 --seed 77 --store=" + store);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("seed 77"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Stopped after 5 frames"), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(store));
    // The log is expected beside the store, in the folder that did not exist before the run.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(store).parent_path() / "hordefall.log"));
}

TEST(CommandLine, HordeDrillLogsTheFrameRateOfABattle) {
    const test::ScratchDir dir("hf_cli_horde");
    const std::filesystem::path script = dir / "play.txt";
    // The script goes through the menu to start the battle, then checks that it really started and
    // that health is still 100 after 12 seconds among 120 enemies.
    std::ofstream(script) << "wait 6\nclick Canvas/NavigationBar/Home\nclick Canvas/MainMenu/Play\nwait 12\n"
                             "expect Controller.BooleanManager.GameStart == true\n"
                             "expect GameManager.GameManager.Health == 100\n";
    // The fixed step makes the logged figures predictable: 1 / 0.0166667 rounds to 60.0 frames a
    // second, and 0.0166667 s to 16.7 ms.
    const GameRun r =
        RunGame("--seed 3 --dt 0.0166667 --horde 120 --horde-arsenal --store=" + (dir / "prefs.db").string() +
                " --script " + script.string());
    EXPECT_EQ(r.code, 0) << r.output;
    // 12 s of battle: two readings, and the menu before it gave none.
    auto count = [&r](const std::string& text) {
        size_t n = 0;
        // Each search resumes one character after the last hit, so the loop moves forward and ends
        // when find returns npos.
        for (size_t at = r.output.find(text); at != std::string::npos; at = r.output.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Horde drill:"), 2u) << r.output;
    // The first count takes any drill line and this one only the exact text. Both being 2 means
    // that no reading showed other figures.
    EXPECT_EQ(count("Horde drill: 120 enemies, 60.0 frames a second, 16.7 ms a frame\n"), 2u) << r.output;
}

TEST(CommandLine, RunsThatCannotDoWhatWasAskedSayWhyInOneLineAndFail) {
    // Each once exited 0 having done nothing, or echoed its input raw.
    const test::ScratchDir dir("hf_cli_undone");
    std::filesystem::create_directories(dir / "a_folder");
    // The object name is ten million letters plus the four bytes of an escape sequence that clears
    // a terminal, which gives the 10000004 bytes in the expected message. The click is on the
    // second line, hence the :2 there.
    std::ofstream(dir / "huge.txt") << "wait 1\nclick " << std::string(10'000'000, 'Z') << "\x1b[2J\n";
    // 1e19 is beyond the range of a signed 64-bit integer as well as the limit of 1000000000, so
    // it must be refused before any conversion could overflow.
    std::ofstream(dir / "long.txt") << "frames 1e19\n";
    struct Case {
        std::string args;
        int code;
        std::string line;  // the one line of stderr that is not the log's
    };
    const std::string store = " --store " + (dir / "s" / "prefs.db").string();
    const Case cases[] = {
        {"--script " + (dir / "a_folder").string(), 1,
         (dir / "a_folder").string() + ":0: cannot read the script: it is a folder"},
        {"--script " + (dir / "long.txt").string(), 1,
         (dir / "long.txt").string() + ":1: frame count \"1e19\" is more than 1000000000"},
        {"--script " + (dir / "huge.txt").string(), 1,
         (dir / "huge.txt").string() + ":2: no object \"" + std::string(80, 'Z') + "... (10000004 bytes)\""},
        {"--headless --frames 2 --dt 0.02 --screenshot " + (dir / "no_folder" / "shot.png").string(), 1,
         "error: Screenshot " + (dir / "no_folder" / "shot.png").string() + " cannot be written"},
        {"--headless --frames 2 --dt 0.02 --dump " + (dir / "no_folder" / "end.json").string(), 1,
         "error: Cannot write the state dump " + (dir / "no_folder" / "end.json").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const GameRun r = RunGame("--seed 1" + store + " " + c.args);
        EXPECT_EQ(r.code, c.code) << r.output;
        // The expected line may stand anywhere, since log lines share the output. Only the first
        // 2000 characters are printed on failure, in case the huge name was echoed after all.
        EXPECT_NE(r.output.find(c.line), std::string::npos) << r.output.substr(0, 2000);
        EXPECT_LT(r.output.size(), 4000u) << "input echoed whole";
        size_t errors = 0;
        for (size_t at = r.output.find("error: "); at != std::string::npos;
             at = r.output.find("error: ", at + 1))
            ++errors;
        // Zero is allowed because the messages about scripts do not carry the "error: " prefix.
        // More than one would mean the same failure was reported twice.
        EXPECT_LE(errors, 1u) << "said once: " << r.output;
        EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << "a raw control byte reached the terminal";
    }
}

TEST(CommandLineParser, InlineAndSeparateValuesAndRanges) {
    // The parser is handed pointers to these variables, so they have to outlive it. An optional
    // stays empty when its flag is not given.
    std::optional<int64_t> frames;
    std::optional<double> dt;
    std::optional<std::string> name;
    bool flag = false;
    engine::CommandLine cl("t");
    cl.Integer("--frames", "N", &frames, "", 0, 100);
    cl.Number("--dt", "S", &dt, "", 0.001, 1.0);
    cl.Text("--name", "X", &name, "");
    cl.Switch("--flag", &flag, "");
    const char* ok[] = {"t", "--frames=12", "--dt", "0.5", "--name", "a=b", "--flag"};
    // Parse returns an error message or nothing, so false means success. The count of 7 includes
    // the program name.
    EXPECT_FALSE(cl.Parse(7, ok));
    EXPECT_EQ(frames, 12);
    EXPECT_EQ(dt, 0.5);
    // The equals sign is kept because this value came as a separate argument, where nothing is
    // left to split.
    EXPECT_EQ(name, "a=b");
    EXPECT_TRUE(flag);
    // The upper limit of 100 is allowed, so 101 is the first value to be refused.
    const char* tooMany[] = {"t", "--frames", "101"};
    EXPECT_EQ(cl.Parse(3, tooMany).value_or(""), "flag --frames expects a value from 0 to 100, got 101");
    const char* empty[] = {"t", "--name="};
    // An inline flag with nothing after the equals sign is an error of its own, not an empty name.
    // With value_or, an unexpected success compares as an empty string and fails the check.
    EXPECT_EQ(cl.Parse(2, empty).value_or(""), "flag --name needs a non-empty value");
}

}  // namespace
