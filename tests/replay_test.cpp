// Recordings and replays: a replay of a recorded session ends in the same state.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/host/replay.h"
#include "platform/host/state_dump.h"
#include "platform/input/input.h"
#include "support/log_capture.h"
#include "support/scratch_dir.h"

namespace {

// Walks towards the pointer while it is held; counts key presses; draws randomly.
class Follower : public engine::Component {
    // Registers nothing by itself in this test: the class is added in code by Session, so no
    // lookup by name is needed.
    HF_COMPONENT(Follower)
public:
    int32_t jumps = 0;
    int32_t luck = 0;
    // A visitor sees just what is passed to it here, so a new counter stays hidden from it until
    // it gets a line too.
    void Fields(engine::FieldVisitor& f) override {
        f("jumps", jumps);
        f("luck", luck);
    }

protected:
    // Mixes pointer, stick, key, random draw and frame duration into one state, so a replay that
    // gets one of them wrong can end somewhere else.
    void OnFrame() override {
        engine::Input* input = GetScene().GetSystem<engine::Input>();
        if (input->PointerHeld()) {
            const engine::Vec2 p = input->PointerPosition();
            // At pointer (100, 1800) and a delta of 0.016 the step is (0.0016, 0.0288).
            Owner().Translate(engine::Vec3{p.x, p.y, 0} * (0.001f * GetScene().Time().delta));
        }
        const engine::Vec2 stick = input->Stick();
        Owner().Translate(engine::Vec3{stick.x, stick.y, 0} * GetScene().Time().delta);
        if (input->KeyDown("Space")) ++jumps;
        // Drawn whatever the input does, so luck follows from the seed and from how many frames
        // ran.
        luck += GetScene().Rng().Range(0, 100);
    }
};

// The scene is given the address of random and later has input added as a system. Members are
// destroyed in reverse order, so both must stay declared before scene.
struct Session {
    engine::Random random;
    engine::Input input;
    engine::Scene scene;
    explicit Session(uint64_t seed) : random(seed) {
        scene.SetRandom(&random);
        scene.Create("Walker").Add<Follower>();
    }
    // One string for the whole state lets two sessions be compared with a single check.
    std::string Dump() { return engine::DumpState(scene).dump(); }
};

// Recordings of this process's own, out of the way of other runs of the suite.
std::filesystem::path TempFile(const char* name) {
    // Static, so one directory serves all the tests in the process; each test therefore uses its
    // own file name.
    static const test::ScratchDir dir("hf_replay");
    return dir / name;
}

TEST(Replay, ARecordedSessionReplaysToTheSameState) {
    // The game adds its recorder after the input, and events come in before
    // the first frame: neither the order nor the moment may matter.
    for (const bool recorderFirst : {true, false}) {
        SCOPED_TRACE(recorderFirst ? "recorder before the input" : "recorder after the input");
        const auto file = TempFile("hf_replay_test.jsonl");
        std::string recorded;
        {
            // The inner block ends the recording session and its recorder before the file is
            // loaded. The seed is given twice, here and to the recorder, and the two must agree
            // because the replay takes its seed from the file.
            Session s(1234);
            engine::InputRecorder recorder(s.input, 1234, file);
            ASSERT_TRUE(recorder.Ok());
            // Their phases order them, whichever is added first.
            engine::SystemHandle recorderSystem;
            // The handle is declared outside both ifs so that it lasts through the frame loop,
            // whichever branch fills it.
            if (recorderFirst) recorderSystem = s.scene.AddSystem(recorder);
            const engine::SystemHandle inputSystem = s.scene.AddSystem(s.input);
            if (!recorderFirst) recorderSystem = s.scene.AddSystem(recorder);
            // Uneven on purpose of the check: movement is scaled by the duration, so the replay
            // needs each frame's own value. Sixty frames go through this list ten times.
            const double dts[] = {0.016, 0.017, 0.0333, 0.016, 0.2, 0.016};
            for (int i = 0; i < 60; ++i) {
                if (i == 0) s.input.InjectKey("Space", true);  // taken in by frame 1
                if (i == 1) s.input.InjectKey("Space", false);
                if (i == 5) s.input.InjectPointerDown({100, 1800});
                // Moves from (145, 1780.5) at i = 6 to (392.5, 1673.25) at i = 39, one before each
                // frame.
                if (i > 5 && i < 40) s.input.InjectPointerMove({100.0f + i * 7.5f, 1800.0f - i * 3.25f});
                if (i == 40) s.input.InjectPointerUp();
                // The second press goes down at i = 20 and up at i = 21, in the middle of the
                // drag, so key and pointer events share frames.
                if (i == 20 || i == 21) s.input.InjectKey("Space", i == 20);
                // Neither 0.3 nor -0.7 is exact in binary, so a recording that rounded them could
                // shift the walker.
                if (i == 30) s.input.InjectStick({0.3f, -0.7f});
                if (i == 45) s.input.InjectStick({});
                s.scene.RunFrame(dts[i % 6]);
            }
            recorded = s.Dump();
            // Locals die in reverse order, so the recorder would go before the session's scene; it
            // is taken out while both exist.
            s.scene.RemoveSystem(recorder);
        }
        std::string error;
        const auto recording = engine::Recording::Load(file, error);
        ASSERT_TRUE(recording) << error;
        EXPECT_EQ(recording->seed, 1234u);
        // Frames without any event count too, since their durations also move the walker.
        EXPECT_EQ(recording->frames.size(), 60u);

        // Seeded from the file, not from the constant above, so the recording alone has to be
        // enough.
        Session replay(recording->seed);
        engine::ReplaySource source(replay.input, *recording);
        const engine::SystemHandle sourceSystem = replay.scene.AddSystem(source);
        const engine::SystemHandle inputSystem = replay.scene.AddSystem(replay.input);
        engine::ReplaySource::Run(replay.scene, *recording);
        EXPECT_EQ(replay.Dump(), recorded);
        // Equal dumps could also mean that neither session saw any input. The presses at i = 0 and
        // i = 20 must have been counted.
        EXPECT_EQ(replay.scene.FindPath("Walker")->Get<Follower>()->jumps, 2);
        std::filesystem::remove(file);
    }
}

TEST(Replay, EachFrameIsInTheFileWhenItEnds) {
    const auto file = TempFile("hf_replay_flush.jsonl");
    Session s(9);
    engine::InputRecorder recorder(s.input, 9, file);
    const engine::SystemHandle inputSystem2 = s.scene.AddSystem(s.input);
    const engine::SystemHandle recorderSystem = s.scene.AddSystem(recorder);
    s.input.InjectPointerDown({10, 20});
    s.scene.RunFrame(0.02);
    s.scene.RunFrame(0.03);
    // The recorder is still open: what a killed game would leave behind.
    std::string error;
    const auto recording = engine::Recording::Load(file, error);
    ASSERT_TRUE(recording) << error;
    ASSERT_EQ(recording->frames.size(), 2u);
    ASSERT_EQ(recording->frames[0].events.size(), 1u);
    EXPECT_EQ(recording->frames[0].events[0].position.y, 20.0f);
    // Compared exactly: the duration must come back from the text as the same double.
    EXPECT_EQ(recording->frames[1].dt, 0.03);
    s.scene.RemoveSystem(recorder);
}

TEST(Replay, AGameStoppedWhileWritingLosesOnlyWhatItWasWriting) {
    // What the log says, and how many frames replay.
    struct Case {
        const char* name;
        const char* tail;  // after a header and two whole frames
        // An empty text means that no warning at all is expected.
        const char* warning;
        size_t frames;
    };
    // The last case has no newline at its end and still counts as frame 3, so a missing newline
    // alone is not a cut line. In "both", the finished "up" line is dropped along with the torn
    // one, leaving 2 frames.
    const Case cases[] = {
        {"a line cut short", "{\"f\": 3, \"dt\": 0.0", "the last line is cut short", 2},
        {"a frame's events without its end", "{\"f\": 3, \"e\": \"up\", \"x\": 1, \"y\": 2}\n",
         "frame 3 was not finished", 2},
        {"both", "{\"f\": 3, \"e\": \"up\", \"x\": 1, \"y\": 2}\n{\"f\": 3, \"d",
         "the last line is cut short", 2},
        {"whole", "{\"f\": 3, \"dt\": 0.02}", "", 3},
    };
    const auto file = TempFile("hf_replay_torn.jsonl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of this statement, so the text is on file before
        // Load reads it; trunc removes the previous case.
        std::ofstream(file, std::ios::trunc)
            << "{\"recording\": 1, \"seed\": 3}\n"
            << "{\"f\": 1, \"e\": \"down\", \"x\": 1, \"y\": 2}\n{\"f\": 1, \"dt\": 0.02}\n"
            << "{\"f\": 2, \"dt\": 0.02}\n"
            << c.tail;
        // A new capture for each case, so warnings from earlier ones are not counted again.
        test::LogCapture log;
        std::string error;
        const auto recording = engine::Recording::Load(file, error);
        ASSERT_TRUE(recording) << error;
        EXPECT_EQ(recording->frames.size(), c.frames);
        if (*c.warning)
            EXPECT_EQ(log.Count(engine::LogLevel::Warning, c.warning), 1);
        else
            EXPECT_EQ(log.Count(engine::LogLevel::Warning, ""), 0);
    }
    std::filesystem::remove(file);
}

TEST(Replay, EventsNumberedFrameZeroBelongToTheFirstFrame) {
    // Earlier recorders wrote the events of a window's first frame as frame 0.
    const auto file = TempFile("hf_replay_frame0.jsonl");
    // Four lines after the header make two frames: the resize numbered 0 joins frame 1, which is
    // frames[0], and the key press lands in frames[1].
    std::ofstream(file) << "{\"recording\": 1, \"version\": \"0.1.0\", \"seed\": 3}\n"
                        << "{\"f\": 0, \"e\": \"resize\", \"x\": 540, \"y\": 960}\n"
                        << "{\"f\": 1, \"dt\": 0.02}\n{\"f\": 2, \"e\": \"keydown\", \"key\": \"space\"}\n"
                        << "{\"f\": 2, \"dt\": 0.02}\n";
    std::string error;
    const auto recording = engine::Recording::Load(file, error);
    ASSERT_TRUE(recording) << error;
    ASSERT_EQ(recording->frames.size(), 2u);
    ASSERT_EQ(recording->frames[0].events.size(), 1u);
    EXPECT_EQ(recording->frames[0].events[0].kind, engine::Input::Event::Kind::Resize);
    EXPECT_EQ(recording->frames[1].events.size(), 1u);
    // The header says nothing of adverts, which must load as false.
    EXPECT_FALSE(recording->adverts);
    std::filesystem::remove(file);
}

TEST(Replay, FilesThatAreNotRecordingsSayWhy) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "empty, not a recording"},
        {"hello\n", ":1: not a JSON object"},
        {"{\"seed\": 3}\n", ":1: not a Hordefall recording"},
        {"{\"recording\": 1, \"seed\": 3}\n{\"dt\": 0.1}\n", ":2: needs a frame number"},
        {"{\"recording\": 1, \"seed\": 3}\n{\"f\": 1, \"e\": \"wiggle\"}\n", ":2: unknown event \"wiggle\""},
        {"{\"recording\": 1, \"seed\": 3}\n{\"f\": 99999999999, \"dt\": 0.1}\n",
         ":2: frame number out of range"},
        {"{\"recording\": 1, \"seed\": 3}\n{\"f\": 0, \"dt\": 0.1}\n", ":2: needs a frame number"},
        // A frame in the middle without its duration is a damaged file.
        {"{\"recording\": 1, \"seed\": 3}\n{\"f\": 1, \"e\": \"blur\"}\n{\"f\": 2, \"dt\": 0.1}\n",
         ":3: frame 1 has no \"dt\" line"},
    };
    const auto file = TempFile("hf_replay_bad.jsonl");
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::trunc) << c.text;
        std::string error;
        EXPECT_FALSE(engine::Recording::Load(file, error)) << c.text;
        // Searched for within the message, so whatever precedes the line number does not matter.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::filesystem::remove(file);
}

}  // namespace
