// The frame loop's bookkeeping under load: a bounded physics catch-up, the
// per-hook lists (only the hooks a class has, in creation order), idle
// components, and finding components by class.
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/render/assets.h"
#include "support/log_capture.h"
#include "support/probe.h"
#include "support/scratch.h"

namespace {

using engine::Component;
using engine::LogLevel;
using engine::Scene;
using engine::SceneObject;
using test::Journal;

constexpr const char* kBehind = "The game is running behind";

// ------------------------------------------------------------ catch-up

TEST(CatchUp, SlowFramesRunAtMostFourStepsAndSayItOnce) {
    struct Case {
        double dt;
        int frames;
        int steps;     // physics steps over all the frames
        int dropping;  // frames that dropped steps
        int warnings;  // lines saying the game is behind
    };
    const Case cases[] = {
        {0.02, 10, 10, 0, 0},        // on time: one step a frame
        {0.08, 10, 40, 0, 0},        // exactly the cap: nothing dropped
        {0.1, 10, 40, 10, 1},        // needs 5 a frame, gets 4: slow motion, said once
        {1.0, 5, 20, 5, 1},          // stalls: 1/3 s each, still 4 steps
        {1.0, 1, 4, 1, 0},           // one stall (a level loading): dropped, but not worth a line
        {1.0 / 60.0, 60, 50, 0, 0},  // 60 fps: 50 steps a second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        test::LogCapture log;
        Journal j;
        test::g_journal = &j;
        {
            Scene s;
            test::AddProbe(s.Create("O"), "p").notePhysics = true;
            s.RunFrame(0.02);  // start the component first
            j.clear();
            const double before = s.Time().time;
            test::RunFrames(s, c.frames, c.dt);
            EXPECT_EQ(test::Only(j, "p.physics").size(), static_cast<size_t>(c.steps));
            EXPECT_EQ(log.Count(LogLevel::Warning, kBehind), c.warnings);
            EXPECT_EQ(s.DroppedStepFrames(), static_cast<uint64_t>(c.dropping));
            // Game time itself is not slowed: waits and per-frame motion keep their pace.
            EXPECT_NEAR(s.Time().time - before, c.frames * std::min(c.dt, 1.0 / 3.0), 1e-6);
        }
        test::g_journal = nullptr;
    }
}

TEST(CatchUp, LoneStallsBetweenQuickFramesAreNotReported) {
    test::LogCapture log;
    Scene s;
    for (int i = 0; i < 5; ++i) {
        s.RunFrame(1.0);         // a hitch...
        test::RunFrames(s, 10);  // ...and the game is quick again
    }
    EXPECT_EQ(s.DroppedStepFrames(), 5u);
    EXPECT_EQ(log.Count(LogLevel::Warning, kBehind), 0);
}

TEST(CatchUp, TheDroppedBacklogDoesNotSlowTheNextFrames) {
    test::LogCapture log;
    Journal j;
    test::g_journal = &j;
    {
        Scene s;
        test::AddProbe(s.Create("O"), "p").notePhysics = true;
        s.RunFrame(0.02);
        for (int episode = 0; episode < 3; ++episode) {
            test::RunFrames(s, 5, 0.25);  // overloaded: 12.5 steps due a frame
            j.clear();
            s.RunFrame(0.02);  // quick again: one step, no backlog carried over
            EXPECT_EQ(test::Only(j, "p.physics").size(), 1u) << "episode " << episode;
        }
        EXPECT_EQ(s.DroppedStepFrames(), 15u);
        // Three episodes, one line: the log is not flooded while the game is slow.
        EXPECT_EQ(log.Count(LogLevel::Warning, kBehind), 1);
    }
    test::g_journal = nullptr;
}

// ------------------------------------------------------------ hook lists

// Components that have only some of the per-frame hooks.
class FrameOnly : public Component {
    HF_COMPONENT(FrameOnly)
public:
    std::string label;
    void Note(const char* what) { test::g_journal->push_back(label + "." + what); }

protected:
    void OnFrame() override { Note("frame"); }
};

class AfterOnly : public Component {
    HF_COMPONENT(AfterOnly)
public:
    std::string label;

protected:
    void OnAfterFrame() override { test::g_journal->push_back(label + ".after"); }
};

// Inherits its hook from a class between it and Component.
class FrameOnlyChild : public FrameOnly {
    HF_COMPONENT(FrameOnlyChild)
};

class NoHooks : public Component {
    HF_COMPONENT(NoHooks)
};

// Written without the macro: the frame loop cannot tell, so it gets every list.
class Handmade : public Component {
public:
    std::string_view TypeName() const override { return "Handmade"; }
    std::unique_ptr<Component> NewEmpty() const override { return std::make_unique<Handmade>(); }

protected:
    void OnPhysicsStep() override { ++steps; }

public:
    int steps = 0;
};

TEST(HookLists, AClassIsOnTheListsOfTheHooksItOverrides) {
    struct Case {
        const Component* c;
        uint8_t hooks;
    };
    FrameOnly frame;
    AfterOnly after;
    FrameOnlyChild child;
    NoHooks none;
    Handmade handmade;
    test::Probe probe;
    const Case cases[] = {
        {&frame, engine::kFrameHook},        {&after, engine::kAfterFrameHook},
        {&child, engine::kFrameHook},        {&none, 0},
        {&handmade, engine::kAllFrameHooks}, {&probe, engine::kAllFrameHooks},
    };
    for (const Case& c : cases) EXPECT_EQ(c.c->FrameHooks(), c.hooks) << c.c->TypeName();
}

TEST(HookLists, MixedComponentsStillRunInCreationOrder) {
    Journal j;
    test::g_journal = &j;
    {
        Scene s;
        SceneObject& a = s.Create("A");
        SceneObject& b = s.Create("B");
        a.Add<FrameOnly>().label = "a1";
        b.Add<AfterOnly>().label = "b1";
        test::AddProbe(b, "b2");
        a.Add<NoHooks>();
        a.Add<FrameOnlyChild>().label = "a3";
        b.Add<FrameOnly>().label = "b3";
        s.RunFrame(0.02);
        j.clear();
        s.RunFrame(0.02);
        EXPECT_EQ(j, (Journal{"a1.frame", "b2.frame", "a3.frame", "b3.frame", "b1.after", "b2.after"}));

        // Destroying some takes them off every list they were on, and only those.
        s.Destroy(&a);
        s.Destroy(b.Get<AfterOnly>());
        s.RunFrame(0.02);
        j.clear();
        s.RunFrame(0.02);
        EXPECT_EQ(j, (Journal{"b2.frame", "b3.frame", "b2.after"}));
    }
    test::g_journal = nullptr;
}

// Idles itself after a number of frames; anyone may wake it.
class Dozer : public Component {
    HF_COMPONENT(Dozer)
public:
    int awakeFrames = 0;
    int frames = 0;
    void Wake(int forFrames) {
        awakeFrames = forFrames;
        SetFrameHooksIdle(false);
    }

protected:
    void OnFrame() override {
        ++frames;
        test::g_journal->push_back("dozer.frame");
        if (--awakeFrames <= 0) SetFrameHooksIdle(true);
    }
};

TEST(HookLists, AnIdleComponentIsSkippedUntilWokenEvenWithinTheSamePhase) {
    Journal j;
    test::g_journal = &j;
    {
        Scene s;
        SceneObject& o = s.Create("O");
        test::Probe& early = test::AddProbe(o, "early");  // comes first in the phase
        Dozer& dozer = o.Add<Dozer>();
        dozer.Wake(2);
        test::RunFrames(s, 5);
        EXPECT_EQ(dozer.frames, 2);

        // Woken by a component before it in this very phase: called in this phase.
        early.onFrame = [&dozer](test::Probe&) { dozer.Wake(1); };
        j.clear();
        s.RunFrame(0.02);
        EXPECT_EQ(j, (Journal{"early.frame", "dozer.frame", "early.after"}));
        early.onFrame = nullptr;
        test::RunFrames(s, 3);
        EXPECT_EQ(dozer.frames, 3);

        // Idle is not disabled: the component stays enabled and keeps its contacts.
        EXPECT_TRUE(dozer.IsActiveAndEnabled());
    }
    test::g_journal = nullptr;
}

TEST(HookLists, ASoundWakesWhenPlayedAndIdlesWhenItEnds) {
    test::ScratchContent content;
    content.Wav("blip", 0.1f);
    engine::Assets assets(content.Root());
    engine::Audio audio(false);
    Scene s;
    const engine::SystemHandle audioSystem = s.AddSystem(audio);
    engine::AudioSource& source = s.Create("Speaker").Add<engine::AudioSource>();
    source.clip = assets.GetClip("blip");
    test::RunFrames(s, 2);  // silent from the start
    EXPECT_FALSE(source.IsPlaying());
    for (int round = 0; round < 2; ++round) {  // and again after it went idle
        SCOPED_TRACE(round);
        source.Play();
        test::RunFrames(s, 4);  // 0.08 s of 0.1
        EXPECT_TRUE(source.IsPlaying());
        test::RunFrames(s, 1);
        EXPECT_FALSE(source.IsPlaying());
    }
    source.PlayOneShot(*source.clip);
    test::RunFrames(s, 4);
    EXPECT_TRUE(source.IsPlaying());
    audio.StopAll();  // stopped from outside while it sounds
    EXPECT_FALSE(source.IsPlaying());
    test::RunFrames(s, 1);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    test::RunFrames(s, 5);
    EXPECT_FALSE(source.IsPlaying());
    s.RemoveSystem(audio);
}

// A horde: members die a few at a time, by their own hand or with their
// parent, newcomers join, some change tag. After every frame the hook calls,
// the tag and name lookups and the child lists must say what a plain list of
// the survivors in creation order says.
TEST(HookLists, AHordeThatKeepsChangingStaysInCreationOrderEverywhere) {
    Journal j;
    test::g_journal = &j;
    {
        Scene s;
        SceneObject& pile = s.Create("Pile");
        struct Member {
            SceneObject* object;
            std::string label;
            bool underPile;
        };
        std::vector<Member> alive;  // the model, in creation order
        int made = 0;
        auto join = [&] {
            const bool underPile = made % 3 == 0;
            SceneObject& o = underPile ? s.CreateChild(pile, "E") : s.Create("E");
            o.SetTag("Enemy");
            const std::string label = "e" + std::to_string(made++);
            o.Add<FrameOnly>().label = label;
            alive.push_back({&o, label, underPile});
        };
        for (int i = 0; i < 120; ++i) join();
        s.RunFrame(0.02);

        for (int frame = 0; frame < 12; ++frame) {
            SCOPED_TRACE(frame);
            // Every fifth-ish member goes (a pattern that moves each frame),
            // one in seven of the rest is relabelled away and back, three join.
            std::vector<Member> next;
            for (size_t i = 0; i < alive.size(); ++i) {
                if ((i * 13 + static_cast<size_t>(frame) * 7) % 5 == 0) {
                    s.Destroy(alive[i].object);
                    continue;
                }
                if ((i + static_cast<size_t>(frame)) % 7 == 0) {
                    alive[i].object->SetTag("Resting");
                    alive[i].object->SetTag("Enemy");
                }
                next.push_back(alive[i]);
            }
            alive = next;
            for (int k = 0; k < 3; ++k) join();
            s.RunFrame(0.02);  // destruction at its end; newcomers start next frame

            j.clear();
            s.RunFrame(0.02);
            Journal expected;
            std::vector<SceneObject*> tagged, roots{&pile}, children;
            for (const Member& m : alive) {
                expected.push_back(m.label + ".frame");
                tagged.push_back(m.object);
                (m.underPile ? children : roots).push_back(m.object);
            }
            EXPECT_EQ(j, expected);
            EXPECT_EQ(s.FindAllWithTag("Enemy"), tagged);
            EXPECT_EQ(s.FindAll("E"), tagged);
            EXPECT_EQ(s.FindWithTag("Enemy"), tagged.front());
            EXPECT_EQ(s.Roots(), roots);
            std::vector<SceneObject*> pileChildren;
            for (size_t i = 0; i < pile.ChildCount(); ++i) pileChildren.push_back(pile.Child(i));
            EXPECT_EQ(pileChildren, children);
            EXPECT_EQ(s.ObjectCount(), alive.size() + 1);
        }
        // Everyone gone: the lookups are empty, not stale.
        for (const Member& m : alive) s.Destroy(m.object);
        s.RunFrame(0.02);
        EXPECT_TRUE(s.FindAllWithTag("Enemy").empty());
        EXPECT_EQ(s.FindWithTag("Enemy"), nullptr);
        j.clear();
        s.RunFrame(0.02);
        EXPECT_TRUE(j.empty());
    }
    test::g_journal = nullptr;
}

// ------------------------------------------------------------ Get by class

TEST(GetByClass, FindsTheFirstComponentOfAClassOrOfOneDerivedFromIt) {
    Scene s;
    SceneObject& o = s.Create("O");
    auto& none = o.Add<NoHooks>();
    auto& child = o.Add<FrameOnlyChild>();
    auto& frame = o.Add<FrameOnly>();
    auto& circle = o.Add<engine::CircleCollider>();
    // Asked twice: the second answer comes from what the first one learnt.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(o.Get<Component>(), &none);
        EXPECT_EQ(o.Get<NoHooks>(), &none);
        EXPECT_EQ(o.Get<FrameOnly>(), &child);  // a FrameOnlyChild is a FrameOnly
        EXPECT_EQ(o.Get<FrameOnlyChild>(), &child);
        EXPECT_EQ(o.Get<engine::Collider>(), &circle);
        EXPECT_EQ(o.Get<engine::CircleCollider>(), &circle);
        EXPECT_EQ(o.Get<AfterOnly>(), nullptr);
        EXPECT_EQ(o.GetAllInChildren<FrameOnly>(), (std::vector<FrameOnly*>{&child, &frame}));
        EXPECT_EQ(frame.Get<engine::CircleCollider>(), &circle);
    }
    // A clone's components are found the same way.
    SceneObject& copy = s.Clone(o);
    EXPECT_EQ(copy.Get<FrameOnly>(), copy.Get<FrameOnlyChild>());
    EXPECT_NE(copy.Get<engine::Collider>(), nullptr);
    EXPECT_NE(copy.Get<engine::Collider>(), &circle);
}

}  // namespace
