// Scripted sessions: parsing with line numbers, running, expectations, dumps.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/host/script.h"
#include "platform/store/prefs.h"
#include "support/probe.h"
#include "support/scratch_dir.h"

using engine::ParseScript;
using engine::Scene;
using engine::ScriptCommand;
using engine::ScriptRunner;

namespace {

// A component whose state moves every frame and draws from the random source.
class Walker : public engine::Component {
    HF_COMPONENT(Walker)
public:
    float speed = 2.0f;
    int32_t draws = 0;
    engine::Color tint = engine::Color::White();
    engine::Vec3 aim{0, 0, 5};
    // These names are how scripts and dumps reach the values: in Walker.Walker.speed the parts are
    // object, component and field. The fields are handed over themselves, so a script's set
    // command changes them in place.
    void Fields(engine::FieldVisitor& f) override {
        f("speed", speed);
        f("draws", draws);
        f("tint", tint);
        f("aim", aim);
    }

protected:
    void OnFrame() override {
        auto& o = Owner();
        // At speed 2 and frames of 0.02 s each frame moves x by 0.04, which gives the 0.4 after
        // ten frames that the scripts below expect.
        o.SetPosition(o.Position() + engine::Vec3{speed * GetScene().Time().delta, 0, 0});
        // The sum depends on the whole random sequence, so two runs agree only if they start from
        // the same seed and draw equally often.
        draws += GetScene().Rng().Range(0, 10);
        // Adds one per frame, so store.steps counts the frames in which this component ran.
        GetScene().Store().SetInt("steps", GetScene().Store().GetInt("steps") + 1);
    }
};

TEST(ScriptParser, BadLinesAreReportedWithTheirLineNumber) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"frames 1\njump 3\n", 2, "unknown command \"jump\""},
        {"frames x\n", 1, "bad frame count \"x\""},
        {"frames 1.5\n", 1, "bad frame count \"1.5\""},
        {"\n# only a comment\nwait -1\n", 3, "seconds must be at least"},
        {"dt 0\n", 1, "bad frame time \"0\""},
        {"pointer down 10\n", 1, "pointer down takes 2 arguments, got 1"},
        {"pointer sideways 1 2\n", 1, "unknown command \"pointer sideways\""},
        {"click \"Unclosed\n", 1, "unterminated quote"},
        {"expect A.b ~ 3\n", 1, "unknown comparison \"~\""},
        {"frames 1 2\n", 1, "frames takes 1 argument, got 2"},
        // Runs too long to mean anything: 1e19 frames once ran none, and
        // 1e300 seconds of waiting never ended.
        {"frames 1e19\n", 1, "frame count \"1e19\" is more than 1000000000"},
        {"frames 1000000001\n", 1, "frame count \"1000000001\" is more than 1000000000"},
        {"wait 1e300\n", 1, "wait \"1e300\" is more than 10000000 seconds"},
        // What is echoed has its control bytes escaped and is cut short.
        {"jump\x1b[2J\n", 1, "unknown command \"jump\\x1b[2J\""},
        {"frames \"1\r2\"\n", 1, "bad frame count \"1\\x0d2\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<ScriptCommand> commands;
        // ParseScript returns a value only on failure, with the line and message in it. An empty
        // result means the script was read, which is why successful parses are checked with
        // EXPECT_FALSE.
        const auto failure = ParseScript(c.text, commands);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->line, c.line);
        // rfind from position 0 can match only at the start, so this is a prefix test. It lets a
        // row leave out the end of a long message.
        EXPECT_EQ(failure->message.rfind(c.message, 0), 0u) << failure->message;
    }
    {
        // A 10 MB argument gives a message of one short line.
        std::vector<ScriptCommand> none;
        const auto failure = ParseScript("click " + std::string(10'000'000, 'A') + " B\n", none);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, "click takes 1 argument, got 2");
        // An echoed argument is cut after 80 bytes and followed by its full length, so a script of
        // any size cannot flood the output.
        const auto huge = ParseScript("frames " + std::string(10'000'000, '9') + "\n", none);
        ASSERT_TRUE(huge);
        EXPECT_EQ(huge->message, "bad frame count \"" + std::string(80, '9') + "... (10000000 bytes)\"");
    }
    std::vector<ScriptCommand> commands;
    // Four lines give three commands: the indented note is dropped, and the carriage return before
    // the first line break does not become part of the frame count.
    EXPECT_FALSE(ParseScript("frames 2\r\n  # note\nclick \"Target \"\nkey down Space\n", commands));
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[1].args[0], "Target ");  // quotes keep a trailing blank
    EXPECT_EQ(commands[2].name, "key down");
}

// A scene with one object for each situation the scripts need: a Walker to read and set, a child
// reached by path, two Twins for the ambiguous name and an inactive Hidden. Every test gets a new
// one.
class Scripts : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any frame runs, because Walker draws a number in each of them.
        scene.SetRandom(&random);
        walker = &scene.Create("Walker").Add<Walker>();
        engine::SceneObject& menu = scene.Create("Menu");
        scene.Create("Play", &menu);
        scene.Create("Twin");
        scene.Create("Twin");
        scene.Create("Hidden").SetActive(false);
    }
    // Parses and runs in one go and returns the first failure of either stage, so callers check
    // both kinds alike. Each call makes a new runner with frames of 0.02 s, but the scene stays,
    // so a second call goes on from where the first stopped.
    std::optional<engine::ScriptFailure> Run(const char* text, engine::ScriptHooks hooks = {}) {
        std::vector<ScriptCommand> commands;
        if (auto f = ParseScript(text, commands)) return f;
        ScriptRunner runner(scene, 0.02, std::move(hooks));
        return runner.Run(commands);
    }
    // Declared before the scene so that it is destroyed after it, since the scene holds a pointer
    // to it.
    engine::Random random{5};
    Scene scene;
    Walker* walker = nullptr;
};

TEST_F(Scripts, FramesWaitAndDtMoveGameTime) {
    const auto f = Run("frames 10\nexpect Walker.position.x == 0.4\nwait 0.5\ndt 0.1\nframes 2\n");
    EXPECT_FALSE(f) << f->message;
    // 10 frames, then 25 (0.5 s), then 2 longer ones
    EXPECT_EQ(scene.Time().frame, 37u);
    // 35 frames of 0.02 s make 0.7 s, and two of 0.1 s add 0.2 s. The tolerance covers the
    // rounding of the sum.
    EXPECT_NEAR(scene.Time().time, 0.9, 1e-6);
    // This script runs no frames, so it reads the state the first one left: 37 steps in the store.
    // It covers component fields, the object's own tag and active flag, and store keys.
    EXPECT_FALSE(Run(
        "expect Walker.Walker.speed == 2\nexpect Walker.Walker.enabled == true\nexpect store.steps >= 36\n"
        "expect Walker.tag == Untagged\nexpect Menu/Play.active == true\n"));
}

TEST_F(Scripts, RunTimeErrorsNameTheLine) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    // These scripts all parse; they fail only when run. The first is the only one to advance a
    // frame, after which x is 0.04, far below 5.
    const Case cases[] = {
        {"frames 1\nexpect Walker.position.x > 5\n", 2, "expect failed: Walker.position.x is "},
        {"click Twin\n", 1, "ambiguous: 2 active objects named \"Twin\"; use its path"},
        {"click Nobody\n", 1, "no object \"Nobody\""},
        {"click Hidden\n", 1, "cannot click \"Hidden\": it is not active"},
        {"expect Walker.Walker.nothing == 1\n", 1, "no field \"nothing\" in Walker.Walker.nothing"},
        {"expect Walker == 1\n", 1, "expect needs OBJECT.FIELD"},
        {"expect Walker.tag < 3\n", 1, "cannot order Untagged with <"},
        {"pointer up\n", 1, "pointer up needs the user interface"},
        {"dump /nonexistent-dir/x.json\n", 1, "cannot write"},
        {"set Walker.Walker.speed fast\n", 1, "cannot set Walker.Walker.speed: expected a number"},
        {"set Walker.Walker.draws 1.5\n", 1, "cannot set Walker.Walker.draws: expected a whole number"},
        {"set Walker.Walker.nothing 1\n", 1, "no plain field \"nothing\" in Walker"},
        {"set Walker.Probe.label x\n", 1, "\"Walker\" has no Probe"},
        {"set Walker.speed 1\n", 1, "set needs OBJECT.Component.field"},
        {"set Walker.Walker.tint red\n", 1, "cannot set Walker.Walker.tint: expected a colour"},
        {"set Walker.Walker.tint #12345\n", 1, "cannot set Walker.Walker.tint: expected a colour"},
        {"set Walker.Walker.tint #12345G\n", 1, "cannot set Walker.Walker.tint: expected a colour"},
        {"set Walker.Walker.aim 1\n", 1, "cannot set Walker.Walker.aim: expected x,y or x,y,z"},
        {"set Walker.Walker.aim 1,2,3,4\n", 1, "cannot set Walker.Walker.aim: expected x,y or x,y,z"},
        {"set Walker.Walker.aim 1,,3\n", 1, "cannot set Walker.Walker.aim: expected x,y or x,y,z"},
        // An element that is neither x y z, r g b a nor an index is no element
        // (q once read as x).
        {"expect Walker.position.q == 0\n", 1, "no \"q\" in Walker.position.q"},
        {"expect Walker.position.1x == 0\n", 1, "no \"1x\" in Walker.position.1x"},
        {"expect Walker.position.3 == 0\n", 1, "no \"3\" in Walker.position.3"},
        {"click \"No\x1b]0;body\"\n", 1, "no object \"No\\x1b]0;body\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No hooks are passed, which is why pointer up has no user interface to go to.
        const auto failure = Run(c.text);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->line, c.line);
        EXPECT_EQ(failure->message.rfind(c.message, 0), 0u) << failure->message;
    }
}

TEST_F(Scripts, VectorElementsByNameOrIndex) {
    EXPECT_FALSE(
        Run("frames 10\nexpect Walker.position.x == 0.4\nexpect Walker.position.0 == 0.4\n"
            "expect Walker.position.y == 0\nexpect Walker.position.2 == 0\nexpect Walker.scale.z == 1\n"));
}

TEST_F(Scripts, SetChangesAPlainFieldOfAComponent) {
    // No frame runs after the set commands, so OnFrame has not yet added to draws and exactly 12
    // is read back. -3.5 has an exact float value, so plain equality holds.
    EXPECT_FALSE(Run(
        "set Walker.Walker.speed -3.5\nset Walker.Walker.draws 12\nexpect Walker.Walker.speed == -3.5\n"));
    EXPECT_EQ(walker->speed, -3.5f);
    EXPECT_EQ(walker->draws, 12);
}

TEST_F(Scripts, SetTakesAVectorAsCommaSeparatedNumbers) {
    EXPECT_FALSE(Run("set Walker.Walker.aim 1.5,-2\n"));
    EXPECT_EQ(walker->aim, (engine::Vec3{1.5f, -2.0f, 5.0f}));  // z kept
    // A third number replaces z as well, and exponents are accepted.
    EXPECT_FALSE(Run("set Walker.Walker.aim 3,4,-1e-3\n"));
    EXPECT_EQ(walker->aim, (engine::Vec3{3.0f, 4.0f, -0.001f}));
}

TEST_F(Scripts, SetTakesAColourInHex) {
    // Each pair of digits is one channel over 255: 80 in hex is 128. Six digits leave alpha at 1.
    EXPECT_FALSE(Run("set Walker.Walker.tint #FF0080\n"));
    EXPECT_EQ(walker->tint, (engine::Color{1.0f, 0.0f, 128.0f / 255.0f, 1.0f}));
    // Eight digits set alpha last, here 40 in hex, which is 64. Lower-case digits work too.
    EXPECT_FALSE(Run("set Walker.Walker.tint #00ff0040\n"));
    EXPECT_EQ(walker->tint, (engine::Color{0.0f, 1.0f, 0.0f, 64.0f / 255.0f}));
}

TEST_F(Scripts, ClickPressesTheElementAndReleasesInTheNextFrame) {
    std::vector<std::string> events;
    engine::ScriptHooks hooks;
    // Returning no text tells the runner that the press was accepted.
    hooks.pressAt = [&](engine::SceneObject& o) -> std::optional<std::string> {
        events.push_back("down " + o.Path() + " @" + std::to_string(scene.Time().frame));
        return std::nullopt;
    };
    hooks.pointerUp = [&] { events.push_back("up @" + std::to_string(scene.Time().frame)); };
    // Each click takes two frames: pressed at frame 0 and released at 1, then pressed at 2 and
    // released at 3. The path and the bare name lead to the same object.
    EXPECT_FALSE(Run("click Menu/Play\nclick Play\n", hooks));
    EXPECT_EQ(events, (std::vector<std::string>{"down Menu/Play @0", "up @1", "down Menu/Play @2", "up @3"}));
}

// Runs the script on a new scene with a newly seeded random source and returns the text of the
// dump. Nothing carries over between calls, so equal scripts have to give equal text. The path
// must be the one the script itself writes to.
std::string DumpAfter(const char* script, const std::string& path) {
    engine::Random random(9);
    Scene scene;
    scene.SetRandom(&random);
    scene.Create("Walker").Add<Walker>();
    std::vector<ScriptCommand> commands;
    EXPECT_FALSE(ParseScript(script, commands));
    ScriptRunner runner(scene, 1.0 / 60.0, {});
    EXPECT_FALSE(runner.Run(commands));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ScriptDumps, TheSameRunGivesByteIdenticalDumps) {
    const test::ScratchDir dir("hf_script_dump");
    const std::string path = (dir / "dump.json").string();
    const std::string script = "frames 30\ndump " + path + "\n";
    // Both runs write to the same path, so the first dump is held in memory before the second
    // replaces it.
    const std::string first = DumpAfter(script.c_str(), path);
    const std::string second = DumpAfter(script.c_str(), path);
    EXPECT_EQ(first, second);
    // Two missing files would also compare equal as empty text. Parsing throws on empty input, and
    // the values below show that the dump holds the run.
    const auto dump = nlohmann::json::parse(first);
    EXPECT_EQ(dump["frame"], 30);
    EXPECT_EQ(dump["store"][0]["key"], "steps");
    EXPECT_EQ(dump["objects"][0]["path"], "Walker");
    EXPECT_EQ(dump["objects"][0]["components"][0]["type"], "Walker");
    EXPECT_TRUE(dump["objects"][0]["components"][0]["fields"].contains("draws"));
}

}  // namespace

// Clicks from a script take the player's path through the input and the UI.
#include "platform/host/script_hooks.h"
#include "support/ui_rig.h"

namespace {

TEST(ScriptClicks, GoToTheFrontMostElementAndRespectInteractable) {
    test::UiRig rig;
    engine::SceneObject& canvas = rig.Canvas();
    int back = 0, front = 0, locked = 0;
    test::UiRig::ButtonAt(canvas, "Back", {100, 100, 400, 200}, &back);
    test::UiRig::ButtonAt(canvas, "Front", {100, 100, 300, 200}, &front);  // drawn later: on top
    test::UiRig::ButtonAt(canvas, "Locked", {600, 600, 200, 200}, &locked).SetInteractable(false);
    rig.Frame();

    std::vector<ScriptCommand> commands;
    ASSERT_FALSE(ParseScript("click Canvas/Back\nclick Locked\nclick Front\n", commands));
    // The hooks here are the player's own, fed by the rig's input. The null last argument leaves
    // out the renderer, so the screenshot command further down is refused.
    ScriptRunner runner(rig.scene, 0.02, engine::PlayerScriptHooks(rig.scene, rig.input, nullptr));
    // A press that lands on another button or on a locked one is not a script failure; the
    // counters tell where it went.
    EXPECT_FALSE(runner.Run(commands));
    EXPECT_EQ(back, 0);  // its centre (300, 200) is under Front
    // One press was aimed at Back and one at Front itself.
    EXPECT_EQ(front, 2);
    EXPECT_EQ(locked, 0);

    // A finger cannot reach an element whose centre is off the screen; a
    // second finger's tap clicks like a press.
    test::UiRig::ButtonAt(canvas, "Below", {100, 1900, 200, 100}, nullptr);
    rig.Frame();
    for (const char* line : {"click Below\n", "tap2 Below\n"}) {
        SCOPED_TRACE(line);
        // Emptied first so that commands from the previous script cannot run again with this one.
        commands.clear();
        ASSERT_FALSE(ParseScript(line, commands));
        const auto off = runner.Run(commands);
        ASSERT_TRUE(off);
        // The centre is worked out from the rectangle: 100 + 200 / 2 = 200 and 1900 + 100 / 2 =
        // 1950.
        EXPECT_NE(off->message.find("(200, 1950) is off the screen"), std::string::npos) << off->message;
    }
    commands.clear();
    ASSERT_FALSE(ParseScript("tap2 Front\n", commands));
    // The same runner still works after two failed runs, and the single tap takes front from 2 to
    // 3.
    EXPECT_FALSE(runner.Run(commands));
    EXPECT_EQ(front, 3);

    commands.clear();
    // The command parses without a renderer; only running it fails.
    ASSERT_FALSE(ParseScript("screenshot /tmp/never.png\n", commands));
    const auto failure = runner.Run(commands);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "screenshot needs the renderer");
}

}  // namespace
