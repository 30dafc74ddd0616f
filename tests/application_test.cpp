// The application object in-process: its flags (the engine's and a game's
// own), the identity it names its files and variables by, and the order in
// which it takes its services down.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game_types.h"
#include "platform/core/scene.h"
#include "platform/host/application.h"
#include "platform/physics/physics.h"
#include "platform/store/prefs.h"
#include "support/scratch_dir.h"

namespace {

// argv for the application, kept alive as long as it is.
struct Args {
    // The strings own the text and argv only points into them, so words must not be changed once
    // the pointers are taken. A copied Args would still point at the strings of the one it was
    // copied from.
    std::vector<std::string> words;
    std::vector<char*> argv;
    // The program name goes in first, as argv[0] is never a flag. The pointers are taken only
    // after that insert, because inserting moves the strings and would leave earlier pointers
    // stale.
    explicit Args(std::vector<std::string> w) : words(std::move(w)) {
        words.insert(words.begin(), "game");
        for (std::string& s : words) argv.push_back(s.data());
    }
    // Counts the program name too: {"--horde=3"} gives 2.
    int argc() const { return static_cast<int>(argv.size()); }
    char** data() { return argv.data(); }
};

// Registers --horde the way a game would, next to the engine's own flags, and parses without ever
// calling Run.
TEST(Application, FlagsAreTheEnginesAndTheGamesOwn) {
    struct Case {
        std::vector<std::string> args;
        bool parses;
        // Empty when the flag was not given, which the test tells apart from any number. In
        // refused cases this and headless are not looked at.
        std::optional<int64_t> horde;
        bool headless;
    };
    const Case cases[] = {
        {{"--headless", "--horde", "12"}, true, 12, true},
        {{"--horde=3"}, true, 3, false},
        {{}, true, std::nullopt, false},
        {{"--horde", "0"}, false, std::nullopt, false},  // below the game's own minimum
        {{"--bogus"}, false, std::nullopt, false},
        {{"--frames"}, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Args args(c.args);
        engine::Application app(args.argc(), args.data());
        std::optional<int64_t> horde;
        // The flag writes through the pointer during Parse, so horde has to be in scope until
        // then. The bounds are 1 and 5000: "12" fills it, "0" makes Parse fail.
        app.Flags().Integer("--horde", "N", &horde, "enemies", 1, 5000);
        // Parse returns a message when it refuses and nothing when it accepts, hence the negation.
        EXPECT_EQ(!app.Parse().has_value(), c.parses);
        if (!c.parses) continue;
        EXPECT_EQ(horde, c.horde);
        EXPECT_EQ(app.GetOptions().headless, c.headless);
    }
}

TEST(Application, BadFlagsEndTheRunWithStatusTwoBeforeAnythingStarts) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--log-level", "loud"},
        {"--record", "x.jsonl", "--headless"},
        {"--screenshot", "a.png", "--soak", "5"},
        {"--game-check"},  // the game's own check says no
    };
    for (const auto& words : cases) {
        SCOPED_TRACE(testing::PrintToString(words));
        Args args(words);
        engine::Application app(args.argc(), args.data());
        // Set through its pointer while the flags are parsed, then read by the check below. Both
        // happen inside Run.
        bool gameCheck = false;
        bool storeOpened = false;
        app.Flags().Switch("--game-check", &gameCheck, "fails the game's check");
        // A returned text refuses the run and nullopt lets it go on. Only the last case sets the
        // switch, so the other cases are refused for reasons of the engine's own.
        app.checkFlags = [&]() -> std::optional<std::string> {
            if (gameCheck) return "flag --game-check is refused";
            return std::nullopt;
        };
        app.storeOpened = [&](engine::Prefs&) { storeOpened = true; };
        // Status 2 alone would not show how far the run got. The untouched storeOpened and the
        // empty teardown log show that no service had started.
        EXPECT_EQ(app.Run(), 2);
        EXPECT_FALSE(storeOpened);
        EXPECT_TRUE(app.TeardownLog().empty());
    }
}

TEST(Application, ARunNamesItsFilesAfterTheIdentityAndTearsDownInReverse) {
    test::ScratchDir dir("hf_application");
    const std::filesystem::path store = dir / "saves" / "progress.db";
    // No --store is passed below, so the path can only come from this variable, whose name is the
    // identity's environmentPrefix followed by STORE. It has to be set before Run.
    ASSERT_EQ(::setenv("TESTGAME_STORE", store.c_str(), 1), 0);
    Args args({"--headless", "--demo", "--frames", "3", "--dt", "0.02", "--seed", "7"});
    game::RegisterGameTypes();
    std::vector<std::string> hooks;
    std::vector<std::string> teardown;
    {
        // The inner scope destroys the application before the files are checked. Its teardown log
        // is copied out first, as it goes with it.
        engine::Application app(args.argc(), args.data(),
                                {.name = "testgame", .title = "Test Game", .environmentPrefix = "TESTGAME_"});
        app.storeOpened = [&](engine::Prefs& prefs) {
            hooks.push_back("store");
            EXPECT_EQ(prefs.Path(), store);
        };
        app.physicsStarted = [&](engine::PhysicsWorld&) { hooks.push_back("physics"); };
        EXPECT_EQ(app.Run(), 0);
        teardown = app.TeardownLog();
    }
    ::unsetenv("TESTGAME_STORE");
    // Comparing the whole list checks the order and also that each hook ran exactly once.
    EXPECT_EQ(hooks, (std::vector<std::string>{"store", "physics"}));
    // Nothing in the test creates the saves folder, so the run made it. The log lies beside the
    // store and takes its name from the identity, not from the store's file name.
    EXPECT_TRUE(std::filesystem::exists(store));
    EXPECT_TRUE(std::filesystem::exists(dir / "saves" / "testgame.log"));
    // The scene first, while the services are there; then the services, last started first.
    EXPECT_EQ(teardown, (std::vector<std::string>{"preloader", "adverts", "ui", "presentation", "scene",
                                                  "physics", "random", "store"}));
}

TEST(Application, ASceneTheGameRefusesEndsTheRunWithEverythingTornDown) {
    test::ScratchDir dir("hf_application");
    // Here the store's path comes from the flag, and no identity is passed to the application.
    Args args({"--headless", "--frames", "3", "--store", (dir / "prefs.db").string()});
    game::RegisterGameTypes();
    engine::Application app(args.argc(), args.data());
    int loaded = 0;
    // Returning false refuses the scene. By now the scene is already filled, so its objects can be
    // looked up.
    app.sceneLoaded = [&](engine::Scene& scene) {
        ++loaded;
        EXPECT_NE(scene.FindPath("GameManager"), nullptr);  // the game's own scene folder
        return false;
    };
    // Status 1 is a run that failed after starting; bad flags give 2. The count shows the refused
    // scene is not loaded a second time.
    EXPECT_EQ(app.Run(), 1);
    EXPECT_EQ(loaded, 1);
    // Whatever had started is still taken down, in the same relative order as after a full run,
    // with the store last. No preloader appears in this log.
    EXPECT_EQ(app.TeardownLog(), (std::vector<std::string>{"adverts", "ui", "presentation", "scene",
                                                           "physics", "random", "store"}));
}

}  // namespace
