// Flip-book animation: frame timing, the same-state rule, what it does to
// the sprite renderer (or the image or other target in its place), and
// states bound from scene files and clones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_object.h"
#include "platform/render/animator.h"
#include "platform/render/assets.h"
#include "platform/render/presentation.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui_image.h"
#include "support/probe.h"
#include "support/scratch.h"

using namespace engine;

namespace {

// A picture holder of a module above the renderer's, as the UI's image is one.
class FrameHolder : public Component, public AnimationTarget {
    HF_COMPONENT(FrameHolder)
public:
    void ShowAnimationFrame(const Ref<Sprite>& frame) override {
        shown.push_back(frame ? frame->Name() : "(none)");
    }
    std::vector<std::string> shown;
};

class Animation : public ::testing::Test {
protected:
    void SetUp() override {
        assets = std::make_unique<Assets>(content.Root());
        const uint8_t px[4] = {255, 255, 255, 255};
        for (const char* n : {"walk0", "walk1", "walk2", "walk3", "hit0", "hit1", "hit2"}) {
            assets->AddTexture(n, 1, 1, px);
            assets->GetSprite(n);
        }
        SceneObject& o = scene.Create("Hero");
        renderer = &o.Add<SpriteRenderer>();
        anim = &o.Add<Animator>();
        anim->AddState("walk", *assets, {"walk0", "walk1", "walk2", "walk3"}, 10.0f, true);
        anim->AddState("hit", *assets, {"hit0", "hit1", "hit2"}, 25.0f, false);
    }
    std::string Shown() const { return renderer->sprite ? renderer->sprite->Name() : "(none)"; }

    test::ScratchContent content;
    std::unique_ptr<Assets> assets;
    Scene scene;
    SpriteRenderer* renderer = nullptr;
    Animator* anim = nullptr;
};

}  // namespace

TEST_F(Animation, StartsInTheFirstStateAndAdvancesAtItsRate) {
    EXPECT_EQ(anim->CurrentState(), "walk");  // no initial state given: the first one
    EXPECT_EQ(Shown(), "walk0");
    // 10 fps at 0.02 s a frame: a new sprite every 5 frames, looping after 4 of them.
    const struct {
        int frames;
        const char* sprite;
    } expected[] = {{4, "walk0"}, {1, "walk1"}, {5, "walk2"}, {5, "walk3"}, {5, "walk0"}, {12, "walk2"}};
    for (const auto& e : expected) {
        test::RunFrames(scene, e.frames);
        EXPECT_EQ(Shown(), e.sprite) << "after " << e.frames << " more frames";
    }
}

TEST_F(Animation, PlayingTheCurrentStateCarriesOnAnotherRestarts) {
    test::RunFrames(scene, 12);  // 0.24 s into "walk": frame 2
    ASSERT_EQ(anim->CurrentFrame(), 2);
    anim->Play("walk");
    EXPECT_EQ(anim->CurrentFrame(), 2);
    EXPECT_NEAR(anim->StateTime(), 0.24f, 1e-4);
    test::RunFrames(scene, 3);
    EXPECT_EQ(Shown(), "walk3");

    anim->Play("hit");  // another state: from its first frame, at once
    EXPECT_EQ(anim->CurrentState(), "hit");
    EXPECT_EQ(anim->CurrentFrame(), 0);
    EXPECT_EQ(Shown(), "hit0");
    EXPECT_FALSE(anim->IsFinished());

    // Calling Play every frame, as game code does, must not freeze it on frame 0.
    test::Probe& driver = scene.Find("Hero")->Add<test::Probe>("driver");
    driver.onFrame = [this](test::Probe&) { anim->Play("hit"); };
    test::RunFrames(scene, 2);  // 25 fps: 0.04 s is frame 1
    EXPECT_EQ(Shown(), "hit1");
    test::RunFrames(scene, 20);  // not looping: holds the last frame
    EXPECT_EQ(Shown(), "hit2");
    EXPECT_TRUE(anim->IsFinished());

    driver.onFrame = nullptr;
    anim->Play("walk");
    EXPECT_EQ(Shown(), "walk0");
    EXPECT_EQ(anim->StateTime(), 0.0f);
}

TEST_F(Animation, SpeedAndTimeScaleChangeThePace) {
    anim->speed = 2.0f;
    test::RunFrames(scene, 5);  // 0.1 s at double speed: frame 2
    EXPECT_EQ(Shown(), "walk2");
    scene.SetTimeScale(0.0f);  // paused game, paused animation
    test::RunFrames(scene, 50);
    EXPECT_EQ(Shown(), "walk2");
}

TEST_F(Animation, AStateListGrownOrReplacedWhilePlayingIsReadAfresh) {
    test::RunFrames(scene, 7);  // 0.14 s into "walk": frame 1
    ASSERT_EQ(Shown(), "walk1");
    // Grown while playing (the list may move in memory): the same state plays on.
    for (int i = 0; i < 20; ++i) anim->AddState("extra" + std::to_string(i), *assets, {"hit0"}, 1.0f, true);
    test::RunFrames(scene, 3);  // 0.2 s
    EXPECT_EQ(Shown(), "walk2");
    EXPECT_EQ(anim->CurrentState(), "walk");
    // Replaced by a list whose "walk" is slower and shorter: its rate and
    // length count from the next frame.
    std::vector<AnimationState> slower;
    slower.push_back({"walk", {assets->GetSprite("walk0"), assets->GetSprite("walk3")}, 2.0f, true});
    anim->states = slower;
    test::RunFrames(scene, 1);  // 0.22 s at 2 fps: frame 0
    EXPECT_EQ(anim->CurrentFrame(), 0);
    EXPECT_EQ(Shown(), "walk0");
    test::RunFrames(scene, 14);  // 0.5 s: frame 1
    EXPECT_EQ(Shown(), "walk3");
}

// Between two pictures the animator sleeps in the frame loop; on waking it
// adds up the frames it slept through. Its pictures and its clock must be
// those of an animator called every frame: the running sum of each frame's
// delta times the speed.
TEST_F(Animation, AsleepBetweenPicturesItTurnsEveryPageOnTime) {
    const struct {
        float fps;
        float speed;
        bool loop;
        double dt;
    } cases[] = {{10.0f, 1.0f, true, 0.02},       {8.0f, 1.0f, true, 0.0166667},
                 {12.0f, 1.0f, false, 0.0166667}, {25.0f, 0.5f, true, 0.0166667},
                 {10.0f, 3.0f, true, 0.02},       {3.0f, 1.0f, false, 0.05},
                 {10.0f, 0.0f, true, 0.02},       {10.0f, -1.0f, true, 0.02}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fps << " fps, speed " << c.speed << ", dt " << c.dt);
        Scene s;
        SceneObject& o = s.Create("Walker");
        auto& sprite = o.Add<SpriteRenderer>();
        auto& a = o.Add<Animator>();
        a.speed = c.speed;
        a.AddState("walk", *assets, {"walk0", "walk1", "walk2", "walk3"}, c.fps, c.loop);
        double t = 0.0;
        int asleep = 0;
        for (int frame = 1; frame <= 150; ++frame) {
            s.RunFrame(c.dt);
            t += static_cast<double>(static_cast<float>(c.dt)) * c.speed;
            const auto step = static_cast<long long>(std::floor(t * c.fps + 1e-6));
            const int expected = c.loop ? static_cast<int>(((step % 4) + 4) % 4)
                                        : static_cast<int>(std::clamp<long long>(step, 0, 3));
            ASSERT_EQ(a.CurrentFrame(), expected) << "frame " << frame;
            ASSERT_EQ(sprite.sprite->Name(), "walk" + std::to_string(expected)) << "frame " << frame;
            ASSERT_NEAR(a.StateTime(), t, 1e-5) << "frame " << frame;
            asleep += a.FrameHooksAsleep() ? 1 : 0;
        }
        // Played backwards it cannot tell when the next picture comes: it keeps being called.
        if (c.speed > 0.0f) {
            EXPECT_GT(asleep, 100);
        } else if (c.speed < 0.0f) {
            EXPECT_EQ(asleep, 0);
        }
    }
}

// Switched off while asleep it stops counting at the right frame: a frame
// whose walk had not reached it yet does not count, one that had does.
TEST_F(Animation, DisabledWhileAsleepItCountsOnlyTheFramesItWouldHavePlayed) {
    for (const bool disablerFirst : {true, false}) {
        SCOPED_TRACE(disablerFirst ? "disabled before its turn" : "disabled after its turn");
        Scene s;
        SceneObject& o = s.Create("Walker");
        test::Probe* before = disablerFirst ? &test::AddProbe(o, "before") : nullptr;
        o.Add<SpriteRenderer>();
        auto& a = o.Add<Animator>();
        a.AddState("walk", *assets, {"walk0", "walk1", "walk2", "walk3"}, 10.0f, true);
        test::Probe& disabler = before ? *before : test::AddProbe(o, "after");
        test::RunFrames(s, 3);  // 0.06 s: asleep until 0.1 s
        ASSERT_TRUE(a.FrameHooksAsleep());
        disabler.onFrame = [&a](test::Probe&) { a.SetEnabled(false); };
        test::RunFrames(s, 1);
        disabler.onFrame = nullptr;
        const double played = disablerFirst ? 0.06 : 0.08;
        EXPECT_NEAR(a.StateTime(), played, 1e-6);
        test::RunFrames(s, 10);  // switched off: no time goes by
        EXPECT_NEAR(a.StateTime(), played, 1e-6);
        a.SetEnabled(true);
        test::RunFrames(s, 2);
        EXPECT_NEAR(a.StateTime(), played + 0.04, 1e-6);
        EXPECT_EQ(a.CurrentFrame(), 1);
        // Deactivated from the physics step's side (between frames here): the same.
        o.SetActive(false);
        test::RunFrames(s, 5);
        o.SetActive(true);
        EXPECT_NEAR(a.StateTime(), played + 0.04, 1e-6);
        // Asked for another state while asleep, it starts it at once and counts from there.
        test::RunFrames(s, 1);
        a.Play("walk");  // the same: carries on
        a.AddState("run", *assets, {"hit0", "hit1"}, 10.0f, true);
        a.Play("run");
        EXPECT_EQ(o.Get<SpriteRenderer>()->sprite->Name(), "hit0");
        test::RunFrames(s, 5);
        EXPECT_EQ(o.Get<SpriteRenderer>()->sprite->Name(), "hit1");
        EXPECT_NEAR(a.StateTime(), 0.1, 1e-6);
    }
}

TEST_F(Animation, UnknownStatesAreLoggedAndIgnored) {
    std::vector<std::string> warnings;
    const int sink = Log::AddSink([&](LogLevel l, std::string_view m) {
        if (l == LogLevel::Warning) warnings.emplace_back(m);
    });
    test::RunFrames(scene, 7);
    anim->Play("fly");
    Log::RemoveSink(sink);
    EXPECT_EQ(anim->CurrentState(), "walk");
    EXPECT_EQ(anim->CurrentFrame(), 1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("fly"), std::string::npos);
    EXPECT_NE(warnings[0].find("Hero"), std::string::npos);
}

TEST_F(Animation, StatesSurviveCloningAndComeFromSceneFiles) {
    anim->initialState = "hit";
    SceneObject& copy = scene.Clone(*scene.Find("Hero"));
    auto* cloned = copy.Get<Animator>();
    ASSERT_NE(cloned, nullptr);
    ASSERT_EQ(cloned->states.size(), 2u);
    EXPECT_EQ(cloned->states[1].name, "hit");
    EXPECT_FALSE(cloned->states[1].loop);
    EXPECT_EQ(cloned->states[1].frames[2].Get(), assets->GetSprite("hit2"));
    EXPECT_EQ(cloned->CurrentState(), "hit");
    EXPECT_EQ(copy.Get<SpriteRenderer>()->sprite->Name(), "hit0");

    RegisterPresentationComponents();
    const nlohmann::json doc = nlohmann::json::parse(R"({
      "objects": [ { "name": "Zombie", "components": [
        { "component": "SpriteRenderer", "sortingLayer": 3 },
        { "component": "Animator", "initialState": "shamble", "speed": 0.5, "states": [
          { "name": "shamble", "frames": ["sprite:walk1", "sprite:walk3"], "fps": 5, "loop": true } ] } ] } ]
    })");
    const AssetResolver resolve = [this](std::string_view kind, std::string_view name) {
        return assets->Resolve(kind, name);
    };
    LoadSceneJson(scene, doc, "zombie.json", resolve);
    SceneObject* zombie = scene.Find("Zombie");
    ASSERT_NE(zombie, nullptr);
    auto* za = zombie->Get<Animator>();
    ASSERT_EQ(za->states.size(), 1u);
    EXPECT_EQ(za->states[0].fps, 5.0f);
    EXPECT_EQ(za->CurrentState(), "shamble");
    EXPECT_EQ(zombie->Get<SpriteRenderer>()->sprite->Name(), "walk1");
    test::RunFrames(scene, 20);  // 0.4 s at half speed: 0.2 s of a 5 fps state, frame 1
    EXPECT_EQ(zombie->Get<SpriteRenderer>()->sprite->Name(), "walk3");
}

TEST_F(Animation, KeepsShowingItsFrameWhenTheRendererComesLateOrIsReplaced) {
    // An animator set up before its renderer: the picture appears once there is one.
    SceneObject& o = scene.Create("Late");
    auto& late = o.Add<Animator>();
    late.AddState("walk", *assets, {"walk0", "walk1"}, 10.0f, true);
    test::RunFrames(scene, 1);
    auto& sprite = o.Add<SpriteRenderer>();
    test::RunFrames(scene, 1);
    ASSERT_TRUE(sprite.sprite);
    EXPECT_EQ(sprite.sprite->Name(), "walk0");

    // Its renderer destroyed and another added: the new one gets the frame at once.
    scene.Destroy(&sprite);
    test::RunFrames(scene, 1);
    auto& second = o.Add<SpriteRenderer>();
    test::RunFrames(scene, 1);
    ASSERT_TRUE(second.sprite);
    EXPECT_EQ(second.sprite->Name(), "walk0");
    test::RunFrames(scene, 2);  // 0.1 s in all: the next frame
    EXPECT_EQ(second.sprite->Name(), "walk1");
    // Someone else's sprite stays until the flip-book turns a page.
    second.sprite = assets->GetSprite("hit0");
    test::RunFrames(scene, 1);
    EXPECT_EQ(second.sprite->Name(), "hit0");
    test::RunFrames(scene, 4);
    EXPECT_EQ(second.sprite->Name(), "walk0");
}

TEST_F(Animation, WithoutASpriteRendererTheFramesGoToTheImage) {
    // An animated UI icon: an image and no renderer. With both, the renderer
    // shows the frames and the image keeps its own sprite.
    for (const bool withRenderer : {false, true}) {
        SCOPED_TRACE(withRenderer ? "image and renderer" : "image only");
        SceneObject& o = scene.Create("Icon");
        auto& image = o.Add<Image>();
        SpriteRenderer* sprite = withRenderer ? &o.Add<SpriteRenderer>() : nullptr;
        o.Add<Animator>().AddState("walk", *assets, {"walk0", "walk1"}, 10.0f, true);
        const auto name = [](const Ref<Sprite>& s) { return s ? s->Name() : std::string("(none)"); };
        test::RunFrames(scene, 1);
        EXPECT_EQ(name(image.sprite), withRenderer ? "(none)" : "walk0");
        if (sprite) {
            EXPECT_EQ(name(sprite->sprite), "walk0");
        }
        test::RunFrames(scene, 5);  // 0.12 s: the next frame
        EXPECT_EQ(name(image.sprite), withRenderer ? "(none)" : "walk1");
        if (sprite) {
            EXPECT_EQ(name(sprite->sprite), "walk1");
        }
    }
}

TEST_F(Animation, AnyAnimationTargetTakesTheFramesOfAnObjectWithoutARenderer) {
    SceneObject& o = scene.Create("Holder");
    auto& holder = o.Add<FrameHolder>();
    auto& anim = o.Add<Animator>();
    anim.AddState("hit", *assets, {"hit0", "hit1", "hit2"}, 25.0f, false);
    anim.AddState("walk", *assets, {"walk0", "walk1"}, 10.0f, true);
    test::RunFrames(scene, 6);  // 0.12 s at 25 fps: past the last frame, which holds
    ASSERT_FALSE(holder.shown.empty());
    EXPECT_EQ(holder.shown.front(), "hit0");
    EXPECT_EQ(holder.shown.back(), "hit2");
    EXPECT_TRUE(anim.IsFinished());
    // A renderer added later takes over; the holder hears no more.
    const size_t heard = holder.shown.size();
    auto& sprite = o.Add<SpriteRenderer>();
    anim.Play("walk");
    test::RunFrames(scene, 1);
    ASSERT_TRUE(sprite.sprite);
    EXPECT_EQ(sprite.sprite->Name(), "walk0");
    EXPECT_EQ(holder.shown.size(), heard);
}
