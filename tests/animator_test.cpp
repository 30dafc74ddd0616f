// Flip-book animation: frame timing, the same-state rule, what it does to
// the sprite renderer (or the image or other target in its place), and
// states bound from scene files and clones.
#include <gtest/gtest.h>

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
