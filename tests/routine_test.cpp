// Timed routines: when they run, when they resume, when they stop.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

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

// Probes write their notes to the journal that the global points to. TearDown clears that pointer
// before the members are destroyed, and the scene, declared after the journal, goes first.
class Routines : public ::testing::Test {
protected:
    void SetUp() override { test::g_journal = &journal; }
    void TearDown() override { test::g_journal = nullptr; }

    // Runs one frame and then empties the journal, so a test starts with none of the notes from
    // creation or the first frame.
    Probe& MakeProbe(const char* name = "p") {
        Probe& p = test::AddProbe(scene.Create(name), name);
        scene.RunFrame(dt);  // past its first frame
        journal.clear();
        return p;
    }

    Journal journal;
    Scene scene;
    double dt = 0.1;
};

// One note on each side of a single wait shows which part has run. The probe is taken by reference
// and must outlive the routine.
Routine Steps(Probe& p, float seconds) {
    p.Note("step1");
    co_await WaitSeconds(seconds);
    p.Note("step2");
}

TEST_F(Routines, RunUpToTheFirstWaitWhenStarted) {
    Probe& p = MakeProbe();
    // No frame is run after this: the first note has to come from StartRoutine itself.
    p.StartRoutine("Steps", Steps(p, 1.0f));
    EXPECT_EQ(journal, (Journal{"p.step1"}));
    ASSERT_EQ(p.Routines().size(), 1u);
    EXPECT_EQ(scene.Routines().Name(p.Routines()[0]), "Steps");
}

TEST_F(Routines, WaitForSecondsResumesInTheFirstFrameAfterTheTimeHasPassed) {
    struct Case {
        double dt;
        float seconds;
        int expectedFrame;  // frames after the one in which the wait began
    };
    // With frames of 0.1 and a wait of 0.25, the time passed is 0.1, 0.2, then 0.3, so the third
    // frame resumes it.
    const Case cases[] = {
        {0.1, 0.0f, 1},    // never in the same frame
        {0.1, 0.25f, 3},   // 0.3 s is the first frame time past 0.25
        {0.125, 0.5f, 4},  // exactly reached counts (binary fractions add exactly)
        {0.5, 0.1f, 1},   {0.25, 1.0f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        Journal j;  // outlives the scene: its teardown still writes here
        Scene s;
        test::g_journal = &j;
        Probe& p = test::AddProbe(s.Create("O"), "p");
        s.RunFrame(c.dt);
        int frame = 0;
        // Starting from inside the frame hook fixes where the wait begins: the loop's pass i = 0.
        // The index of the pass that resumes it is then the number of frames waited, and a resume
        // in the same frame would give 0.
        p.onFrame = [&](Probe& q) {
            if (frame++ == 0) q.StartRoutine("Steps", Steps(q, c.seconds));
        };
        j.clear();
        int resumedAt = -1;
        // The limit of 40 ends the loop if the routine is never resumed; resumedAt then stays -1
        // and the check fails.
        for (int i = 0; i < 40 && resumedAt < 0; ++i) {
            s.RunFrame(c.dt);
            if (!test::Only(j, "p.step2").empty()) resumedAt = i;
        }
        EXPECT_EQ(resumedAt, c.expectedFrame);
        // ...after that frame's per-frame hooks, before its after-frame hooks
        const Journal tail(j.end() - 3, j.end());
        EXPECT_EQ(tail, (Journal{"p.frame", "p.step2", "p.after"}));
        // Set back before j is destroyed, so the global is not left pointing at a dead local.
        test::g_journal = &journal;
    }
}

TEST_F(Routines, EndOfFrameWaitResumesAfterTheAfterFrameHooks) {
    Probe& a = MakeProbe("a");
    // A second object shows that the wait lasts until the after-frame hooks of both have run, not
    // just those of the routine's owner.
    Probe& b = test::AddProbe(scene.Create("B"), "b");
    scene.RunFrame(dt);
    journal.clear();
    a.onFrame = [](Probe& p) {
        p.onFrame = nullptr;
        // The probe is passed as a parameter, not captured: captures live in the lambda object, a
        // temporary that is gone once this statement ends, while parameters are kept with the
        // coroutine.
        p.StartRoutine("Eof", [](Probe& q) -> Routine {
            co_await WaitEndOfFrame();
            q.Note("eof1");
            co_await WaitEndOfFrame();  // waiting again from there means the next frame
            q.Note("eof2");
        }(p));
    };
    scene.RunFrame(dt);
    scene.RunFrame(dt);
    (void)b;
    EXPECT_EQ(journal, (Journal{"a.frame", "b.frame", "a.after", "b.after", "a.eof1", "a.frame", "b.frame",
                                "a.after", "b.after", "a.eof2"}));
}

TEST_F(Routines, StopByNameStopsOnlyThatName) {
    Probe& p = MakeProbe();
    // Both routines are the same but for the name, so the name alone decides which is stopped.
    p.StartRoutine("Keep", Steps(p, 0.1f));
    p.StartRoutine("Drop", Steps(p, 0.1f));
    p.StopRoutines("Drop");
    // As a float, 0.1 is slightly more than the double 0.1, so a single frame could fall just
    // short; two are enough.
    scene.RunFrame(dt);
    scene.RunFrame(dt);
    EXPECT_EQ(test::Only(journal, "p.step2").size(), 1u);
    // A routine that has finished also leaves its owner's list.
    EXPECT_TRUE(p.Routines().empty());
}

TEST_F(Routines, ARoutineThatDeactivatesItsOwnObjectRunsToItsNextWaitAndEnds) {
    Probe& p = MakeProbe();
    p.StartRoutine("Self", [](Probe& q) -> Routine {
        // Moves the rest into a frame, so the object is deactivated while the scene is resuming
        // the routine, not inside StartRoutine.
        co_await WaitSeconds(0.0f);
        q.Owner().SetActive(false);
        q.Note("still running");
        co_await WaitSeconds(0.0f);
        q.Note("never");
    }(p));
    test::RunFrames(scene, 3, dt);
    // Activating the object again must not bring the ended routine back.
    p.Owner().SetActive(true);
    test::RunFrames(scene, 3, dt);
    EXPECT_EQ(test::Only(journal, "p.still"), (Journal{"p.still running"}));
    EXPECT_TRUE(test::Only(journal, "p.never").empty());
    EXPECT_EQ(scene.Routines().AliveCount(), 0u);
}

TEST_F(Routines, DestructionStopsRoutinesAtTheEndOfTheFrame) {
    Probe& p = MakeProbe();
    p.StartRoutine("Loop", [](Probe& q) -> Routine {
        for (;;) {
            q.Note("tick");
            co_await WaitEndOfFrame();
        }
    }(p));
    // Drops the tick made at the start, so the one counted below comes from the frame in which the
    // object was destroyed.
    journal.clear();
    scene.Destroy(&p.Owner());
    scene.RunFrame(dt);  // the end-of-frame wait still resumes in this frame
    scene.RunFrame(dt);
    EXPECT_EQ(test::Only(journal, "p.tick").size(), 1u);
    EXPECT_EQ(scene.Routines().AliveCount(), 0u);
}

TEST_F(Routines, NothingStartsOnAnInactiveObject) {
    Probe& p = MakeProbe();
    p.Owner().SetActive(false);
    journal.clear();
    // Steps is called before StartRoutine can refuse it. The journal stays empty, so creating a
    // routine does not run its body.
    p.StartRoutine("Steps", Steps(p, 0.0f));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(scene.Routines().AliveCount(), 0u);
}

// Starts its successor while still running itself. The successor stops at its own first wait at
// once, so the calls do not nest deeper with each restart. The count is a reference and must
// outlive them.
Routine Restart(Probe& p, int& count, int limit) {
    co_await WaitSeconds(0.0f);
    if (++count < limit) p.StartRoutine("Restart", Restart(p, count, limit));
}

TEST_F(Routines, ALoopThatRestartsItselfKeepsOneRoutineAlive) {
    Probe& p = MakeProbe();
    int count = 0;
    p.StartRoutine("Restart", Restart(p, count, 100000));
    // A zero wait resumes in the next frame, giving one restart per frame; the bound on i ends the
    // test if the chain breaks.
    for (int i = 0; i < 100000 && count < 100000; ++i) {
        scene.RunFrame(0.001);
        // Asserted, not expected, so a leak stops the test at its first frame instead of failing
        // thousands of times.
        ASSERT_LE(scene.Routines().AliveCount(), 1u);
        ASSERT_LE(p.Routines().size(), 1u);
    }
    EXPECT_EQ(count, 100000);
    EXPECT_EQ(scene.Routines().AliveCount(), 0u);
}

TEST_F(Routines, AFaultInARoutineReachesTheFrameLoop) {
    Probe& p = MakeProbe();
    p.StartRoutine("Faulty", [](Probe&) -> Routine {
        co_await WaitSeconds(0.0f);
        engine::Ref<SceneObject> empty;
        // Using an empty Ref throws. The wait before it delays this until RunFrame, which has to
        // pass the exception on to its caller.
        empty->SetActive(false);
    }(p));
    EXPECT_THROW(scene.RunFrame(dt), std::logic_error);
    // The failed routine must not stay behind as alive.
    EXPECT_EQ(scene.Routines().AliveCount(), 0u);
}

}  // namespace

TEST_F(Routines, NextWakeIsTheEarliestLiveWaitForSeconds) {
    EXPECT_TRUE(
        std::isinf(scene.Routines().NextWake()));  // nothing waits: a still loop may sleep its longest
    Probe& p = MakeProbe();
    const double now = scene.Time().time;
    // The longer wait is started first, so the answer cannot simply be the oldest one.
    p.StartRoutine("Late", Steps(p, 2.0f));
    const engine::RoutineId soon = p.StartRoutine("Soon", Steps(p, 0.5f));
    p.StartRoutine("Frame", [](Probe&) -> Routine { co_await WaitEndOfFrame(); }(p));  // not a timer
    EXPECT_NEAR(scene.Routines().NextWake(), now + 0.5, 1e-6);
    scene.Routines().Stop(soon);  // a stopped wait no longer counts
    EXPECT_NEAR(scene.Routines().NextWake(), now + 2.0, 1e-6);
}
