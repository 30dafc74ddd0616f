// The frame loop's promises: hook order within a frame, and what enabling,
// disabling, deactivating and reactivating do to hooks and routines.
#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "support/probe.h"

using engine::Routine;
using engine::Scene;
using engine::SceneObject;
using engine::WaitEndOfFrame;
using engine::WaitSeconds;
using test::Journal;
using test::Probe;

namespace {

// Records where the engine services were called from.
class SystemProbe : public engine::System {
public:
    // Not owned. It is the same journal the probes write to, which puts system calls and component
    // hooks into one sequence that can be compared.
    Journal* journal;
    explicit SystemProbe(Journal* j) : journal(j) {}
    void BeginFrame(Scene&) override { journal->push_back("sys.input"); }
    void PhysicsStep(Scene&, float) override { journal->push_back("sys.physics"); }
    void Render(Scene&) override { journal->push_back("sys.render"); }
    void EndFrame(Scene&) override { journal->push_back("sys.end"); }
};

Routine WaitThenNote(Probe& p, float seconds) {
    // Even a wait of zero seconds suspends: the routine goes on in the next frame, not in the one
    // that started it.
    co_await WaitSeconds(seconds);
    p.Note("routine.seconds");
}

Routine EndOfFrameNote(Probe& p) {
    // Resumes in the same frame, after the after-frame hooks and before rendering.
    co_await WaitEndOfFrame();
    p.Note("routine.eof");
}

// Probes find their journal through a global pointer, so it is set before a test creates anything.
// TearDown clears it before the fixture's members are destroyed, so it never points at a dead
// journal.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { test::g_journal = &journal; }
    void TearDown() override { test::g_journal = nullptr; }
    Journal journal;
    Scene scene;
};

TEST_F(Lifecycle, OneFrameRunsTheHooksInTheDocumentedOrder) {
    SystemProbe sys(&journal);
    const engine::SystemHandle sysSystem = scene.AddSystem(sys);
    SceneObject& o = scene.Create("O");
    Probe& a = test::AddProbe(o, "a");
    Probe& b = test::AddProbe(o, "b");
    a.notePhysics = b.notePhysics = true;
    // Both routines start in the same hook, so the two frames below show how differently the two
    // waits resume.
    a.onFirstFrame = [](Probe& p) {
        p.StartRoutine("WaitThenNote", WaitThenNote(p, 0.0f));
        p.StartRoutine("EndOfFrameNote", EndOfFrameNote(p));
    };
    // Create and enable run at once when a component is added, and a has had both before b is
    // added. Every later hook goes by phase instead: all components get one hook before the first
    // of them gets the next.
    EXPECT_EQ(journal, (Journal{"a.create", "a.enable", "b.create", "b.enable"}));

    journal.clear();
    scene.RunFrame(0.02);  // one physics step; the components have not started yet
    EXPECT_EQ(journal, (Journal{"sys.input", "sys.physics", "a.first", "b.first", "a.frame", "b.frame",
                                "a.after", "b.after", "a.routine.eof", "sys.render", "sys.end"}));

    journal.clear();
    scene.RunFrame(0.02);  // the zero-second wait resumes in the next frame, after the per-frame hooks
    EXPECT_EQ(journal, (Journal{"sys.input", "a.physics", "b.physics", "sys.physics", "a.frame", "b.frame",
                                "a.routine.seconds", "a.after", "b.after", "sys.render", "sys.end"}));
    scene.RemoveSystem(sys);
}

TEST_F(Lifecycle, DisablingStopsOnlyThePerFrameHooks) {
    SceneObject& o = scene.Create("O");
    Probe& p = test::AddProbe(o, "p");
    int ticks = 0;
    // The counter is a parameter, not a capture. Captures live in the lambda object, which is gone
    // after this statement while the coroutine keeps running; a reference parameter is kept in the
    // coroutine's own frame and points to ticks, which outlives it.
    p.StartRoutine("Tick", [](int& t) -> Routine {
        for (;;) {
            ++t;
            co_await WaitEndOfFrame();
        }
    }(ticks));
    // Gets the first-frame hook out of the way, so the journal below holds just what disabling and
    // enabling cause.
    test::RunFrames(scene, 2);
    journal.clear();

    p.SetEnabled(false);
    const int framesBefore = p.frames;
    const int ticksBefore = ticks;
    test::RunFrames(scene, 3);
    EXPECT_EQ(p.frames, framesBefore);                               // no per-frame hooks
    EXPECT_EQ(ticks, ticksBefore + 3);                               // the routine goes on
    scene.SendTriggerEnter(o, {nullptr, nullptr, "Enemy", {}, {}});  // contacts still arrive

    p.SetEnabled(true);
    test::RunFrames(scene, 1);
    // Enabling again does not bring back the first-frame hook: the component goes straight to
    // p.frame.
    EXPECT_EQ(journal, (Journal{"p.disable", "p.trigger:Enemy", "p.enable", "p.frame", "p.after"}));
}

// Unlike disabling a component, deactivating its object ends the routines, and activating it again
// does not restart them. A component that needs its routine back has to start it again itself.
TEST_F(Lifecycle, DeactivatingStopsRoutinesForGoodAndReactivatingSkipsFirstFrame) {
    SceneObject& parent = scene.Create("Parent");
    SceneObject& child = scene.Create("Child", &parent);
    Probe& p = test::AddProbe(child, "p");
    int ticks = 0;
    p.StartRoutine("Tick", [](int& t) -> Routine {
        for (;;) {
            ++t;
            co_await WaitSeconds(0.0f);
        }
    }(ticks));
    test::RunFrames(scene, 2);
    journal.clear();

    parent.SetActive(false);  // an ancestor is enough
    EXPECT_FALSE(child.ActiveInHierarchy());
    // The routines are gone as soon as SetActive returns, without waiting for a frame.
    EXPECT_TRUE(p.Routines().empty());
    const int ticksBefore = ticks;
    test::RunFrames(scene, 2);
    parent.SetActive(true);
    test::RunFrames(scene, 2);
    EXPECT_EQ(ticks, ticksBefore);  // stopped for good
    // The two frames run while inactive left no entry between p.disable and p.enable.
    EXPECT_EQ(journal, (Journal{"p.disable", "p.enable", "p.frame", "p.after", "p.frame", "p.after"}));
}

TEST_F(Lifecycle, FirstFrameWaitsForTheComponentToBeActiveAndEnabled) {
    struct Case {
        const char* what;
        bool startInactive;
        bool startDisabled;
        Journal expectedAtAdd;
    };
    // An inactive object holds back even the create hook, while a disabled component on an active
    // object is created but not enabled. The first-frame hook needs both conditions and waits
    // until they are met.
    const Case cases[] = {
        {"active and enabled", false, false, {"p.create", "p.enable"}},
        {"inactive object", true, false, {}},
        {"disabled component", false, true, {"p.create"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        SceneObject& o = scene.Create("O");
        o.SetActive(!c.startInactive);
        // Built by hand instead of with AddProbe, because it has to be disabled before it is
        // attached; afterwards the enable hook would already have run.
        auto holder = std::make_unique<Probe>("p");
        holder->SetEnabled(!c.startDisabled);
        // The object takes ownership here, and the reference stays usable until the Destroy at the
        // end of the row.
        auto& p = static_cast<Probe&>(o.Attach(std::move(holder)));
        EXPECT_EQ(journal, c.expectedAtAdd);

        test::RunFrames(scene, 2);
        EXPECT_EQ(test::Only(journal, "p.first").size(), c.startInactive || c.startDisabled ? 0u : 1u);
        o.SetActive(true);
        p.SetEnabled(true);
        test::RunFrames(scene, 3);
        // Going inactive and active once more after the first frame must not trigger the
        // first-frame hook a second time.
        o.SetActive(false);
        o.SetActive(true);
        test::RunFrames(scene, 1);
        EXPECT_EQ(test::Only(journal, "p.first").size(), 1u);  // once in a life
        EXPECT_EQ(test::Only(journal, "p.create").size(), 1u);
        // Objects go at the end of a frame, so one more frame is needed to clear this one away
        // before the next row creates another "O".
        scene.Destroy(&o);
        test::RunFrames(scene, 1);
    }
}

TEST_F(Lifecycle, ComponentsCreatedDuringAFrameStartInTheNext) {
    SceneObject& o = scene.Create("O");
    Probe& spawner = test::AddProbe(o, "spawner");
    bool once = false;
    // The new probe is made in the middle of the per-frame phase. It is created and enabled at
    // once but gets no after-frame hook, although that phase is still to come in this frame.
    spawner.onFrame = [&](Probe& p) {
        // Without this guard the second frame would make another object, whose entries would mix
        // with the ones checked there.
        if (once) return;
        once = true;
        test::AddProbe(p.GetScene().Create("New"), "new");
    };
    scene.RunFrame(0.02);
    EXPECT_EQ(test::Only(journal, "new"), (Journal{"new.create", "new.enable"}));
    journal.clear();
    scene.RunFrame(0.02);
    EXPECT_EQ(test::Only(journal, "new"), (Journal{"new.first", "new.frame", "new.after"}));
}

TEST_F(Lifecycle, DestroyedObjectsStayUntilTheEndOfTheFrame) {
    SceneObject& root = scene.Create("Root");
    test::AddProbe(root, "root");
    SceneObject& kid = scene.Create("Kid", &root);
    Probe& k = test::AddProbe(kid, "kid");
    // A Ref notices when its target is destroyed and then tests false; a plain reference could not
    // be asked.
    engine::Ref<SceneObject> rootRef(root);
    engine::Ref<Probe> kidRef(k);
    test::RunFrames(scene, 1);
    journal.clear();

    // The kid destroys its own parent, and so itself, from inside its hook. This works because
    // Destroy just marks the object and the removal happens at the end of the frame.
    k.onFrame = [&](Probe& p) {
        p.GetScene().Destroy(&root);
        p.GetScene().Destroy(&root);                  // twice is harmless
        EXPECT_EQ(p.GetScene().Find("Root"), &root);  // still there this frame
        EXPECT_TRUE(root.IsDestroying());
    };
    scene.RunFrame(0.02);
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(kidRef);
    EXPECT_EQ(scene.Find("Root"), nullptr);
    // Destroying the root took its child along.
    EXPECT_EQ(scene.ObjectCount(), 0u);
    // The after-frame hooks of the frame still ran; then disable before destroy, once each.
    EXPECT_EQ(journal, (Journal{"root.frame", "kid.frame", "root.after", "kid.after", "root.disable",
                                "kid.disable", "root.destroy", "kid.destroy"}));
    // Using a Ref whose target is gone throws instead of reading freed memory.
    EXPECT_THROW((void)kidRef->frames, std::logic_error);
}

TEST_F(Lifecycle, DestroyingOneComponentLeavesItsObject) {
    SceneObject& o = scene.Create("O");
    Probe& a = test::AddProbe(o, "a");
    test::AddProbe(o, "b");
    test::RunFrames(scene, 1);
    journal.clear();
    // Called between frames, and still a goes through one more full frame before it is disabled
    // and destroyed.
    scene.Destroy(&a);
    test::RunFrames(scene, 1);
    EXPECT_EQ(o.Components().size(), 1u);
    EXPECT_EQ(journal, (Journal{"a.frame", "b.frame", "a.after", "b.after", "a.disable", "a.destroy"}));
    journal.clear();
    test::RunFrames(scene, 1);
    EXPECT_EQ(journal, (Journal{"b.frame", "b.after"}));
}

namespace {
// A component with no contact hooks: contacts pass it by.
class Quiet : public engine::Component {
    HF_COMPONENT(Quiet)
};
// A class written without HF_COMPONENT: its hooks are not known, so it hears contacts.
class Unlisted : public engine::Component {
public:
    std::string_view TypeName() const override { return "Unlisted"; }
    std::unique_ptr<Component> NewEmpty() const override { return std::make_unique<Unlisted>(); }

protected:
    void OnTriggerEnter(const engine::Contact& c) override {
        test::g_journal->push_back("unlisted." + c.otherTag);
    }
};
// Adds a listening probe to its object at its first contact.
class Adder : public engine::Component {
    HF_COMPONENT(Adder)
public:
    // Null until the first contact, and then also the mark that keeps later contacts from adding
    // more probes.
    Probe* added = nullptr;

protected:
    void OnTriggerEnter(const engine::Contact&) override {
        // This changes the owner's component list while a contact is being handed round, which is
        // the case the test needs.
        if (!added) added = &test::AddProbe(Owner(), "late");
    }
};
}  // namespace

TEST_F(Lifecycle, ContactsReachEveryListenerAsComponentsComeAndGo) {
    const engine::Contact enemy{nullptr, nullptr, "Enemy", {}, {}};
    SceneObject& o = scene.Create("O");
    // Components without contact hooks stand before and between the listeners, so a listener's
    // place among the listeners differs from its place among all components.
    Quiet& first = o.Add<Quiet>();
    Probe& a = test::AddProbe(o, "a");
    o.Add<Quiet>();
    o.Add<Unlisted>();
    test::AddProbe(o, "b");
    journal.clear();
    scene.SendTriggerEnter(o, enemy);
    EXPECT_EQ(journal, (Journal{"a.trigger:Enemy", "unlisted.Enemy", "b.trigger:Enemy"}));

    // Components before the listeners go: the listeners move up and still hear.
    scene.Destroy(&first);
    scene.Destroy(&a);
    // The removal takes effect at the end of this frame; without it the old components would still
    // be there.
    test::RunFrames(scene, 1);
    journal.clear();
    scene.SendTriggerEnter(o, enemy);
    EXPECT_EQ(journal, (Journal{"unlisted.Enemy", "b.trigger:Enemy"}));

    // A listener added by a contact's hook hears the next contact, not this one.
    Adder& adder = o.Add<Adder>();
    journal.clear();
    scene.SendTriggerEnter(o, enemy);
    // The late probe is created and enabled during the contact but has no trigger entry. The next
    // contact below reaches it, last in order.
    EXPECT_EQ(journal, (Journal{"unlisted.Enemy", "b.trigger:Enemy", "late.create", "late.enable"}));
    ASSERT_NE(adder.added, nullptr);
    journal.clear();
    scene.SendTriggerEnter(o, enemy);
    EXPECT_EQ(journal, (Journal{"unlisted.Enemy", "b.trigger:Enemy", "late.trigger:Enemy"}));
}

TEST_F(Lifecycle, ContactsReachListenersPastTheFirstThirtyTwoComponents) {
    SceneObject& o = scene.Create("Crowded");
    for (int i = 0; i < 40; ++i) {
        // Positions 31 and 32 are the last inside and the first beyond the first thirty-two
        // components; 5 and 39 lie well within each side.
        if (i == 5 || i == 31 || i == 32 || i == 39)
            test::AddProbe(o, "p" + std::to_string(i));
        else
            o.Add<Quiet>();
    }
    journal.clear();
    scene.SendTriggerEnter(o, {nullptr, nullptr, "Loot", {}, {}});
    EXPECT_EQ(journal,
              (Journal{"p5.trigger:Loot", "p31.trigger:Loot", "p32.trigger:Loot", "p39.trigger:Loot"}));
}

// A negative or NaN time counts as zero and a long one is cut to a third of a second, so one bad
// clock reading cannot throw the game far ahead.
TEST(FrameTime, DeltaIsCappedAndAbsurdValuesAreIgnored) {
    struct Case {
        double raw;
        float expected;
    };
    const Case cases[] = {
        {0.016, 0.016f}, {0.5, 1.0f / 3.0f}, {-1.0, 0.0f}, {std::nan(""), 0.0f}, {1e300, 1.0f / 3.0f}};
    for (const Case& c : cases) {
        Scene s;
        s.RunFrame(c.raw);
        EXPECT_FLOAT_EQ(s.Time().delta, c.expected) << c.raw;
    }
    Scene scaled;
    scaled.SetTimeScale(0.5f);
    scaled.RunFrame(0.1);
    // The scale changes delta alone: 0.1 s at half speed is 0.05, and unscaledDelta keeps the 0.1.
    EXPECT_FLOAT_EQ(scaled.Time().delta, 0.05f);
    EXPECT_FLOAT_EQ(scaled.Time().unscaledDelta, 0.1f);
}

// Frame time is added up and spent in steps of 0.02 s, with the rest carried over. At 0.01 s a
// frame every second frame completes a step, so ten frames give five. A frame of 1 s counts as a
// third of a second, enough for 16 steps, but 4 is the limit for one frame.
TEST(FrameTime, PhysicsStepsFollowTheAccumulatedTime) {
    struct Case {
        double dt;
        int frames;
        int expectedSteps;
    };
    const Case cases[] = {
        {0.02, 10, 10},        // one step a frame
        {0.01, 10, 5},         // every other frame
        {1.0 / 60.0, 60, 50},  // 50 steps a second at 60 fps
        {1.0, 1, 4},           // a stall counts as 1/3 s, but a frame catches up at most 4 steps
    };
    for (const Case& c : cases) {
        Journal j;  // outlives the scene: its teardown still writes here
        Scene s;
        SceneObject& o = s.Create("O");
        test::g_journal = &j;
        test::AddProbe(o, "p").notePhysics = true;
        // Any physics step in this frame comes before the component has started and so is not
        // noted. Time left over from it still counts: at 0.01 s the first measured frame already
        // completes a step.
        s.RunFrame(c.dt);  // start the component first
        j.clear();
        test::RunFrames(s, c.frames, c.dt);
        EXPECT_EQ(test::Only(j, "p.physics").size(), static_cast<size_t>(c.expectedSteps)) << c.dt;
        // j ends with this pass of the loop, so the global pointer must not keep its address.
        test::g_journal = nullptr;
    }
}

}  // namespace
