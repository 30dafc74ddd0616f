// Recordings and replays: a replay of a recorded session ends in the same state.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/input.h"
#include "platform/random.h"
#include "platform/replay.h"
#include "platform/scene.h"
#include "platform/state_dump.h"

namespace {

// Walks towards the pointer while it is held; counts key presses; draws randomly.
class Follower : public engine::Component {
    HF_COMPONENT(Follower)
public:
    int32_t jumps = 0;
    int32_t luck = 0;
    void Fields(engine::FieldVisitor& f) override {
        f("jumps", jumps);
        f("luck", luck);
    }

protected:
    void OnFrame() override {
        engine::Input* input = GetScene().GetSystem<engine::Input>();
        if (input->PointerHeld()) {
            const engine::Vec2 p = input->PointerPosition();
            Owner().Translate(engine::Vec3{p.x, p.y, 0} * (0.001f * GetScene().Time().delta));
        }
        const engine::Vec2 stick = input->Stick();
        Owner().Translate(engine::Vec3{stick.x, stick.y, 0} * GetScene().Time().delta);
        if (input->KeyDown("Space")) ++jumps;
        luck += GetScene().Rng().Range(0, 100);
    }
};

struct Session {
    engine::Random random;
    engine::Input input;
    engine::Scene scene;
    explicit Session(uint64_t seed) : random(seed) {
        scene.SetRandom(&random);
        scene.Create("Walker").Add<Follower>();
    }
    std::string Dump() { return engine::DumpState(scene).dump(); }
};

std::filesystem::path TempFile(const char* name) { return std::filesystem::temp_directory_path() / name; }

TEST(Replay, ARecordedSessionReplaysToTheSameState) {
    const auto file = TempFile("hf_replay_test.jsonl");
    std::string recorded;
    {
        Session s(1234);
        engine::InputRecorder recorder(s.input, 1234, file);
        ASSERT_TRUE(recorder.Ok());
        s.scene.AddSystem(recorder);
        s.scene.AddSystem(s.input);
        const double dts[] = {0.016, 0.017, 0.0333, 0.016, 0.2, 0.016};
        for (int i = 0; i < 60; ++i) {
            if (i == 5) s.input.InjectPointerDown({100, 1800});
            if (i > 5 && i < 40) s.input.InjectPointerMove({100.0f + i * 7.5f, 1800.0f - i * 3.25f});
            if (i == 40) s.input.InjectPointerUp();
            if (i == 20 || i == 21) s.input.InjectKey("Space", i == 20);
            if (i == 30) s.input.InjectStick({0.3f, -0.7f});
            if (i == 45) s.input.InjectStick({});
            s.scene.RunFrame(dts[i % 6]);
        }
        recorded = s.Dump();
        s.scene.RemoveSystem(recorder);
    }
    std::string error;
    const auto recording = engine::Recording::Load(file, error);
    ASSERT_TRUE(recording) << error;
    EXPECT_EQ(recording->seed, 1234u);
    EXPECT_EQ(recording->frames.size(), 60u);

    Session replay(recording->seed);
    engine::ReplaySource source(replay.input, *recording);
    replay.scene.AddSystem(source);
    replay.scene.AddSystem(replay.input);
    engine::ReplaySource::Run(replay.scene, *recording);
    EXPECT_EQ(replay.Dump(), recorded);
    EXPECT_EQ(replay.scene.FindPath("Walker")->Get<Follower>()->jumps, 1);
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
        {"{\"recording\": 1, \"seed\": 3}\n{\"f\": 99999999999, \"dt\": 0.1}\n", ":2: frame number out of range"},
    };
    const auto file = TempFile("hf_replay_bad.jsonl");
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::trunc) << c.text;
        std::string error;
        EXPECT_FALSE(engine::Recording::Load(file, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::filesystem::remove(file);
}

}  // namespace
