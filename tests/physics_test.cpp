// Physics: which pairs report contacts and when, what each side is told,
// what leaving and rejoining the world does, destruction from inside a
// contact hook, bodies added at run time and cloned, and integration against
// closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "support/probe.h"

using engine::BodyKind;
using engine::BoxCollider;
using engine::CircleCollider;
using engine::Collider;
using engine::ColliderPlacement;
using engine::Contact;
using engine::PhysicsWorld;
using engine::Ref;
using engine::RigidBody;
using engine::Scene;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using test::Journal;

namespace {

// Writes every contact its object hears of: "Name.enter:Other@step".
class Recorder : public engine::Component {
    HF_COMPONENT(Recorder)
public:
    // May stay null: contacts are then still counted and kept in `last`, but not written down.
    Journal* journal = nullptr;
    // A pointer to the test's step counter, not a copy, so an entry carries the step at which the
    // contact was told.
    const int* clock = nullptr;
    Contact last;
    int heard = 0;
    // Lets a test act from inside the contact hook, for instance destroy one of the two objects.
    std::function<void(Recorder&, const Contact&)> onContact;

protected:
    void OnTriggerEnter(const Contact& c) override { Note("enter", c); }
    void OnTriggerExit(const Contact& c) override { Note("exit", c); }
    void OnCollisionEnter(const Contact& c) override { Note("hit", c); }

private:
    // All three hooks end here. The count, the copy and the journal entry are made before
    // onContact runs, so a callback that destroys or deactivates an object cannot lose the entry
    // of the contact that set it off.
    void Note(const std::string& what, const Contact& c) {
        ++heard;
        last = c;
        // A Ref can be empty; the entry then shows "?" in place of the name.
        const SceneObject* other = c.otherObject.Get();
        if (journal)
            journal->push_back(Owner().Name() + "." + what + ":" + (other ? other->Name() : "?") + "@" +
                               std::to_string(clock ? *clock : 0));
        if (onContact) onContact(*this, c);
    }
};

// Moves its object by a fixed velocity every frame, as game code moves bolts.
class Mover : public engine::Component {
    HF_COMPONENT(Mover)
public:
    // Units per second; Step multiplies it by the time delta.
    Vec2 velocity;
    // Chooses which of the two hooks moves the object: OnFrame once a frame, or OnPhysicsStep once
    // for each fixed step, which may come several times in one frame.
    bool perPhysicsStep = false;
    int* moves = nullptr;  // outlives the mover

protected:
    void OnFrame() override {
        if (!perPhysicsStep) Step();
    }
    void OnPhysicsStep() override {
        if (perPhysicsStep) Step();
    }

private:
    void Step() {
        // Inside a physics step the delta is that of the step, not of the frame: at 150 units a
        // second and steps of 0.02 the object moves 3 units, even in a frame of 0.04.
        Owner().Translate(Vec3(velocity * GetScene().Time().delta));
        if (moves) ++*moves;
    }
};

// Takes a copy, so the caller's journal keeps the order in which the contacts came.
Journal Sorted(Journal j) {
    std::sort(j.begin(), j.end());
    return j;
}

// "a b c" -> {"a", "b", "c"}, sorted: the order of the two sides of one contact is Box2D's business.
Journal Words(const std::string& s) {
    // An empty string gives an empty journal, which is how a case says that no contact is
    // expected.
    Journal out;
    size_t at = 0;
    while (at < s.size()) {
        // Without a further blank, find returns npos and min turns it into the end of the string,
        // so the last word is cut like the others.
        const size_t end = std::min(s.find(' ', at), s.size());
        // Skips the empty piece between two blanks. For "a  b" the ends are 1, 2 and 4: the second
        // equals its start at 2 and adds nothing.
        if (end > at) out.push_back(s.substr(at, end - at));
        at = end + 1;
    }
    return Sorted(out);
}

// Bare means no RigidBody at all: the world then gives the collider a body of its own, which
// follows the object as code moves it.
enum class Holder { Bare, Dynamic, Kinematic, Static };

// One side of a contact case.
struct Part {
    // The defaults describe a bare circle trigger centred on its object, so Part{} is the plainest
    // side of a contact and a case only lists what differs.
    Holder holder = Holder::Bare;
    bool trigger = true;
    bool box = false;
    float shift = 0.0f;    // along x: the collider's offset, or the child's position
    bool onChild = false;  // the collider sits on a child named "<name>Hit"
};

// Make builds an object from a Part and attaches recorders, Frame advances the counter and runs
// the scene, and the recorders write to the one shared journal, which the test then compares with
// the expected words. A test that loops over cases has to clear the journal and destroy its
// objects itself, since the fixture is fresh per test, not per case.
class Physics : public ::testing::Test {
protected:
    void SetUp() override { keptSystems.push_back(scene.AddSystem(world)); }

    // Every recorder made here shares one journal and one counter, so entries of different objects
    // can be compared by step.
    Recorder& Listen(SceneObject& o) {
        auto& r = o.Add<Recorder>();
        r.journal = &journal;
        r.clock = &step;
        return r;
    }

    Collider& AddCollider(SceneObject& o, const Part& p) {
        // The two branches yield references to different classes; casting one to the base gives
        // the conditional a common type.
        Collider& c = p.box ? static_cast<Collider&>(o.Add<BoxCollider>()) : o.Add<CircleCollider>();
        c.SetTrigger(p.trigger);
        // For a child collider, Make moves the child by the shift instead. Setting the offset here
        // as well would count the shift twice.
        if (!p.onChild) c.SetOffset({p.shift, 0.0f});
        return c;
    }

    // Returns the root even when the collider sits on the child, so moving or destroying the
    // result takes the child along. Get<Collider>() on that root then does not lead to the
    // collider that Make added.
    SceneObject& Make(const std::string& name, Vec2 at, const Part& p = {}) {
        SceneObject& root = scene.Create(name);
        root.SetPosition(at);
        // The body goes on before the collider, so the collider joins it from the start instead of
        // first getting a body of its own.
        if (p.holder != Holder::Bare) {
            auto& rb = root.Add<RigidBody>();
            rb.SetKind(p.holder == Holder::Dynamic     ? BodyKind::Dynamic
                       : p.holder == Holder::Kinematic ? BodyKind::Kinematic
                                                       : BodyKind::Static);
            // A test that sets a world gravity and wants this body to fall has to set the scale
            // again, as the one for the unsimulated body does.
            rb.SetGravityScale(0.0f);
        }
        Listen(root);
        if (!p.onChild) {
            AddCollider(root, p);
            return root;
        }
        SceneObject& child = scene.Create(name + "Hit", &root);
        child.SetLocalPosition({p.shift, 0.0f});
        AddCollider(child, p);
        // Root and child both listen, so a test can tell a contact heard by the child from the
        // same one passed up to the object that holds the body.
        Listen(child);
        return root;
    }

    // The counter goes up before the scene runs, so the first call after a reset to -1 is step 0.
    // It counts frames: a frame of 0.04 holds two physics steps, yet both are journalled under one
    // number.
    void Frame(double dt = 0.02) {
        ++step;
        scene.RunFrame(dt);
    }

    PhysicsWorld world{{0.0f, 0.0f}};  // top-down; declared first: it outlives the scene
    Scene scene;
    Journal journal;
    int step = -1;
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

// ---------------------------------------------------------------- which pairs touch

TEST_F(Physics, ContactsBetweenACodeMovedColliderAndAnother) {
    // A walks from x = -3.05 to 3.95 in steps of 0.1 across B at the origin,
    // both of size 1: they overlap from step 21 to 40 (16 to 35 with A's
    // collider 0.5 ahead of its object).
    const Part bareTrigger{};
    const Part bareSolid{Holder::Bare, false};
    // The expected words may stand in any order, as both they and the journal are sorted before
    // the comparison.
    struct Case {
        const char* what;
        Part a;
        Part b;
        const char* expected;
    };
    const Case cases[] = {
        {"two code-moved triggers", bareTrigger, bareTrigger,
         "A.enter:B@21 B.enter:A@21 A.exit:B@41 B.exit:A@41"},
        {"trigger and code-moved box",
         bareTrigger,
         {Holder::Bare, false, true},
         "A.enter:B@21 B.enter:A@21 A.exit:B@41 B.exit:A@41"},
        {"trigger and dynamic body",
         bareTrigger,
         {Holder::Dynamic, false},
         "A.enter:B@21 B.enter:A@21 A.exit:B@41 B.exit:A@41"},
        {"trigger and kinematic body",
         bareTrigger,
         {Holder::Kinematic, false},
         "A.enter:B@21 B.enter:A@21 A.exit:B@41 B.exit:A@41"},
        {"code-moved dynamic trigger and solid",
         {Holder::Dynamic},
         bareSolid,
         "A.enter:B@21 B.enter:A@21 A.exit:B@41 B.exit:A@41"},
        {"code-moved solid and trigger", bareSolid, bareTrigger,
         "A.enter:B@21 B.enter:A@21 A.exit:B@41 B.exit:A@41"},
        {"moved static trigger and trigger",
         {Holder::Static},
         bareTrigger,
         "A.enter:B@21 B.enter:A@21 A.exit:B@41 B.exit:A@41"},
        {"kinematic trigger and trigger",
         {Holder::Kinematic},
         bareTrigger,
         "A.enter:B@21 B.enter:A@21 A.exit:B@41 B.exit:A@41"},
        // A homing needle (a dynamic body's trigger that code moves) and an
        // enemy (a kinematic body's trigger): either may be the one at rest.
        {"code-moved dynamic trigger and kinematic trigger",
         {Holder::Dynamic},
         {Holder::Kinematic},
         "A.enter:B@21 B.enter:A@21 A.exit:B@41 B.exit:A@41"},
        {"kinematic trigger and resting dynamic trigger",
         {Holder::Kinematic},
         {Holder::Dynamic},
         "A.enter:B@21 B.enter:A@21 A.exit:B@41 B.exit:A@41"},
        {"collider offset",
         {Holder::Bare, true, false, 0.5f},
         {Holder::Dynamic},
         "A.enter:B@16 B.enter:A@16 A.exit:B@36 B.exit:A@36"},
        {"bare child collider",
         {Holder::Bare, true, false, 0.5f, true},
         bareTrigger,
         "AHit.enter:B@16 B.enter:AHit@16 AHit.exit:B@36 B.exit:AHit@36"},
        // The body's object hears of its child's contacts too.
        {"child collider of a body",
         {Holder::Dynamic, true, true, 0.5f, true},
         bareTrigger,
         "A.enter:B@16 AHit.enter:B@16 B.enter:AHit@16 A.exit:B@36 AHit.exit:B@36 B.exit:AHit@36"},
        // Box2D reports nothing between two bodies that are not dynamic.
        {"two code-moved solids", bareSolid, bareSolid, ""},
        {"two kinematic triggers", {Holder::Kinematic}, {Holder::Kinematic}, ""},
        {"kinematic trigger and code-moved solid", {Holder::Kinematic}, bareSolid, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        // Reset only now, after the teardown frame of the case before has counted itself.
        step = -1;
        SceneObject& a = Make("A", {-3.05f, 0.0f}, c.a);
        SceneObject& b = Make("B", {0.0f, 0.0f}, c.b);
        // Runs the scene directly and not through Frame, so the counter stays at -1 and the walk
        // below still starts at step 0.
        test::RunFrames(scene, 40);  // long enough for Box2D to put both to sleep
        for (int i = 0; i < 70; ++i) {
            // The odd 0.05 keeps the distance off the exact limit of 1: step 20 leaves A at -1.05,
            // apart, and step 21 at -0.95, overlapping; step 40 has it at 0.95 and step 41 at
            // 1.05, the exit. With the collider 0.5 ahead the same distances come five steps
            // earlier.
            a.SetPosition({-3.05f + 0.1f * static_cast<float>(i), 0.0f});
            Frame();
        }
        EXPECT_EQ(Sorted(journal), Words(c.expected));
        EXPECT_EQ(b.Position(), Vec3(0.0f, 0.0f, 0.0f));  // a trigger pushes nothing
        scene.Destroy(&a);
        scene.Destroy(&b);
        // Destroyed objects go at the end of a frame, so one more has to run before the bodies are
        // counted and the next case starts in an empty world.
        Frame();
        EXPECT_EQ(world.BodyCount(), 0);
    }
}

TEST_F(Physics, AnObjectsOwnCollidersNeverTouchEachOther) {
    // Bare: a trigger and a solid on one object, and a trigger on its child.
    SceneObject& bare = Make("Bare", {0.0f, 0.0f});
    // The second collider shares the centre of the first, so the two overlap for the whole test.
    AddCollider(bare, {Holder::Bare, false});
    SceneObject& kid = scene.Create("Kid", &bare);
    AddCollider(kid, {});
    Listen(kid);
    // A body with a trigger, and a solid child.
    SceneObject& body = Make("Body", {10.0f, 0.0f}, {Holder::Kinematic});
    SceneObject& arm = scene.Create("Arm", &body);
    // The arm's circle, 0.3 away, lies well inside the reach of the body's own. Arm has no
    // recorder, but Body's would tell, since a body's object hears of its child's contacts.
    arm.SetLocalPosition({0.3f, 0.0f});
    AddCollider(arm, {Holder::Bare, false});
    // Both groups keep moving so that their contacts are looked at again each frame. Each travels
    // only 0.5 in all, so the two, 10 units apart, never meet.
    for (int i = 0; i < 10; ++i) {
        bare.Translate({0.05f, 0.0f, 0.0f});
        body.Translate({0.0f, 0.05f, 0.0f});
        Frame();
    }
    EXPECT_EQ(journal, Journal{});
}

TEST_F(Physics, EachSideOfACollisionGetsTheNormalPointingAwayFromTheOther) {
    struct Case {
        const char* what;
        // Start and velocity are chosen so that the touch falls within the 60 frames. The latest
        // is the body caught up from above: a gap of 2 closes at 3 - 1 = 2 units a second, which
        // takes 50 steps and leaves A at 0 and B at -1, touching at -0.5.
        Vec2 start;     // of A, a dynamic circle of radius 0.5
        Vec2 velocity;  // of A
        Part b;         // B at the origin
        Vec2 bVelocity;
        Vec2 expectedA;  // A's normal; B's is the opposite
        Vec2 expectedPoint;
    };
    const Case cases[] = {
        {"into a wall from the left",
         {-2.0f, 0.0f},
         {3.0f, 0.0f},
         {Holder::Bare, false, true},
         {},
         {-1, 0},
         {-0.5f, 0}},
        {"onto a floor from above",
         {0.0f, 2.0f},
         {0.0f, -3.0f},
         {Holder::Bare, false, true},
         {},
         {0, 1},
         {0, 0.5f}},
        {"head on with a body",
         {-2.0f, 0.0f},
         {3.0f, 0.0f},
         {Holder::Dynamic, false},
         {-3.0f, 0.0f},
         {-1, 0},
         {-1, 0}},
        {"catching up with a body from above",
         {0.0f, 3.0f},
         {0.0f, -3.0f},
         {Holder::Dynamic, false},
         {0.0f, -1.0f},
         {0, 1},
         {0, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        SceneObject& a = Make("A", c.start, {Holder::Dynamic, false});
        SceneObject& b = Make("B", {0.0f, 0.0f}, c.b);
        a.Get<RigidBody>()->SetVelocity(c.velocity);
        // A bare wall or floor has no RigidBody to set a velocity on.
        if (auto* rb = b.Get<RigidBody>()) rb->SetVelocity(c.bVelocity);
        for (int i = 0; i < 60; ++i) Frame();

        auto* ra = a.Get<Recorder>();
        auto* rb = b.Get<Recorder>();
        // Asserted, because `last` means nothing if no contact came. Exactly one is expected per
        // side, so a pair that stays together must not report its hit again.
        ASSERT_EQ(ra->heard, 1);
        ASSERT_EQ(rb->heard, 1);
        EXPECT_EQ(ra->last.otherObject.Get(), &b);
        EXPECT_EQ(rb->last.otherObject.Get(), &a);
        EXPECT_EQ(ra->last.otherCollider.Get(), b.Get<Collider>());
        // A at the left of the wall gets (-1, 0): its normal points from the other side towards
        // itself, and the other side gets the opposite.
        EXPECT_NEAR(ra->last.normal.x, c.expectedA.x, 1e-4);
        EXPECT_NEAR(ra->last.normal.y, c.expectedA.y, 1e-4);
        EXPECT_NEAR(rb->last.normal.x, -c.expectedA.x, 1e-4);
        EXPECT_NEAR(rb->last.normal.y, -c.expectedA.y, 1e-4);
        // The point is only as exact as the step allows: head on, the pair closes at 6 units a
        // second, or 0.12 in one step, which the tolerance of 0.15 covers.
        EXPECT_NEAR(ra->last.point.x, c.expectedPoint.x, 0.15);
        EXPECT_NEAR(ra->last.point.y, c.expectedPoint.y, 0.15);
        EXPECT_EQ(rb->last.point, ra->last.point);
        scene.Destroy(&a);
        scene.Destroy(&b);
        Frame();
    }
}

TEST_F(Physics, ContactsCarryTheOtherSidesColliderObjectAndTag) {
    SceneObject& player = Make("Player", {0.0f, 0.0f}, {Holder::Kinematic});
    player.SetTag("Player");
    SceneObject& coin = Make("Coin", {3.0f, 0.0f});
    coin.SetTag("Pickup");
    // Moved before the first frame: the contact has to come from where the object is when the
    // world steps, not from where its collider was added.
    coin.SetPosition({0.5f, 0.0f});
    Frame();
    // What the player was told, so it describes the coin's side.
    const Contact& toPlayer = player.Get<Recorder>()->last;
    EXPECT_EQ(toPlayer.otherTag, "Pickup");
    EXPECT_EQ(toPlayer.otherObject.Get(), &coin);
    EXPECT_EQ(toPlayer.otherCollider.Get(), coin.Get<Collider>());
    EXPECT_EQ(coin.Get<Recorder>()->last.otherTag, "Player");
    // The collider answers with the tag of the object it sits on, although the tag was set after
    // the collider was added.
    EXPECT_EQ(coin.Get<Collider>()->Tag(), "Pickup");
}

// ---------------------------------------------------------------- leaving the world

TEST_F(Physics, LeavingTheWorldIsSilentAndComingBackOverlappingEntersAgain) {
    // A (a dynamic body with a trigger, under Holder) overlaps B. Going out
    // and coming back in while overlapping: no exit, then a fresh enter.
    struct Case {
        const char* what;
        // Called with false to take A out and with true to bring it back. Where the call rejoins
        // at once, either value leads to a fresh enter.
        std::function<void(SceneObject& a, bool on)> toggle;
        bool rejoinsAtOnce;  // out and back in with the same call: the enter follows at once
    };
    const Case cases[] = {
        {"collider disabled", [](SceneObject& a, bool on) { a.Get<Collider>()->SetEnabled(on); }, false},
        {"object deactivated", [](SceneObject& a, bool on) { a.SetActive(on); }, false},
        {"parent deactivated", [](SceneObject& a, bool on) { a.Parent()->SetActive(on); }, false},
        {"body not simulated", [](SceneObject& a, bool on) { a.Get<RigidBody>()->SetSimulated(on); }, false},
        {"body not simulated and back at once",
         [](SceneObject& a, bool) {
             // Does both halves and ignores the flag, so the test's two calls each give one leave
             // and one return within the same frame.
             a.Get<RigidBody>()->SetSimulated(false);
             a.Get<RigidBody>()->SetSimulated(true);
         },
         true},
        {"body disabled: the collider moves to a body of its own and back",
         [](SceneObject& a, bool on) { a.Get<RigidBody>()->SetEnabled(on); }, true},
        {"shape edited",
         [](SceneObject& a, bool on) {
             // Both radii differ from the default 0.5 and from each other, so each of the two
             // calls is a real change, and with B only 0.5 away the circles overlap at either
             // size.
             static_cast<CircleCollider*>(a.Get<Collider>())->SetRadius(on ? 0.6f : 0.55f);
         },
         true},
    };
    // B, a bare trigger, is in the trigger grid unless the world keeps it in Box2D.
    auto InBroadPhase = [this] { return world.Stats().proxies + world.Stats().gridColliders; };
    for (const bool grid : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (grid ? ", grid triggers" : ", Box2D sensors"));
            // Set before the objects of the case are made, so that B is placed in the structure
            // under test from the start.
            world.SetGridTriggers(grid);
            journal.clear();
            // Gives A a parent for the case that deactivates one; destroying it later removes A as
            // well.
            SceneObject& holder = scene.Create("Holder");
            SceneObject& a = scene.Create("A", &holder);
            a.Add<RigidBody>().SetGravityScale(0.0f);
            AddCollider(a, {});
            Listen(a);
            SceneObject& b = Make("B", {0.5f, 0.0f});
            // Reads the counter when called, not when defined. The counter runs on through the
            // cases here, so the expected words have to be built from the current step right after
            // a frame.
            auto bothEnter = [this] {
                return Words("A.enter:B@" + std::to_string(step) + " B.enter:A@" + std::to_string(step));
            };
            Frame();
            EXPECT_EQ(Sorted(journal), bothEnter());
            // One entry each for A and B, whichever of the two structures holds B.
            EXPECT_EQ(InBroadPhase(), 2);

            journal.clear();
            c.toggle(a, false);
            // These ways never leave A outside between frames, so the first toggle alone must
            // already give a new pair of enters. They are checked and cleared before the second
            // toggle.
            if (c.rejoinsAtOnce) {
                EXPECT_EQ(InBroadPhase(), 2);
                Frame();
                EXPECT_EQ(Sorted(journal), bothEnter());
                journal.clear();
            } else {
                EXPECT_EQ(InBroadPhase(), 1);               // out of the broad phase
                // At 3.0 B is beyond A's reach, at 0.5 it would overlap. The list ends on 0.5, so
                // B already lies over A when A comes back.
                for (float x : {3.0f, 0.5f, 3.0f, 0.5f}) {  // B comes and goes while A is out
                    b.SetPosition({x, 0.0f});
                    Frame();
                }
                EXPECT_EQ(journal, Journal{});
            }
            c.toggle(a, true);
            Frame();
            // Comparing the whole journal also proves the silence: an exit from the moment of
            // leaving would show up here as an extra word.
            EXPECT_EQ(Sorted(journal), bothEnter());
            EXPECT_EQ(InBroadPhase(), 2);
            scene.Destroy(&holder);
            scene.Destroy(&b);
            Frame();
        }
    }
}

TEST_F(Physics, AnUnsimulatedBodyNeitherMovesNorTouches) {
    world.SetGravity({0.0f, -10.0f});
    SceneObject& a = Make("A", {0.0f, 0.0f}, {Holder::Dynamic});
    auto& rb = *a.Get<RigidBody>();
    // Make turned gravity off for this body; with it on, only the simulated flag holds the body in
    // place below.
    rb.SetGravityScale(1.0f);
    rb.SetVelocity({1.0f, 0.0f});
    rb.SetSimulated(false);
    // Overlaps A from the start, so again only the flag keeps the journal empty.
    Make("B", {0.5f, 0.0f});
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(a.Position(), Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(rb.Velocity(), Vec2(1.0f, 0.0f));  // kept for when it comes back
    EXPECT_EQ(journal, Journal{});

    rb.SetSimulated(true);
    Frame();
    // The ten frames before were steps 0 to 9, so the enter comes in step 10, the first with the
    // body back.
    EXPECT_EQ(Sorted(journal), Words("A.enter:B@10 B.enter:A@10"));
    // One step gives x = 1 * 0.02 = 0.02 and, with a speed of -0.2 from gravity, y = -0.004:
    // small, but enough to tell the signs.
    EXPECT_GT(a.Position().x, 0.0f);
    EXPECT_LT(a.Position().y, 0.0f);
}

TEST_F(Physics, DisabledComponentsStillHearContacts) {
    SceneObject& a = Make("A", {0.0f, 0.0f});
    // Only the recorder is switched off. The collider beside it stays enabled and in the world.
    a.Get<Recorder>()->SetEnabled(false);
    SceneObject& b = Make("B", {3.0f, 0.0f});
    b.SetPosition({0.5f, 0.0f});
    Frame();
    EXPECT_EQ(Sorted(journal), Words("A.enter:B@0 B.enter:A@0"));
}

// ---------------------------------------------------------------- hooks that destroy

TEST_F(Physics, ADestroyedOrDeactivatedObjectHearsOfNoLaterContact) {
    // A bolt lands between two enemies, touching both in the same step.
    struct Case {
        const char* what;
        bool enemyActs;  // the enemy's hook acts on the bolt, else the bolt's own hook
        bool deactivate;
    };
    const Case cases[] = {
        {"the enemy destroys the bolt", true, false},
        {"the bolt destroys itself", false, false},
        {"the bolt deactivates itself", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        SceneObject& bolt = Make("Bolt", {-3.0f, 0.0f});
        // With 0.2 + 0.5 = 0.7 of reach the bolt at the origin overlaps both enemies, 0.6 above
        // and below it, while these are 1.2 apart and do not touch each other.
        static_cast<CircleCollider*>(bolt.Get<Collider>())->SetRadius(0.2f);
        SceneObject& e1 = Make("E1", {0.0f, 0.6f});
        SceneObject& e2 = Make("E2", {0.0f, -0.6f});
        // Tells afterwards whether the bolt still exists: it empties when the bolt is destroyed
        // and stays set when the bolt is only deactivated.
        Ref<SceneObject> boltRef(bolt);
        // Captures the case by reference, which holds because the hooks run only while this
        // iteration does.
        auto act = [&c](Recorder& r, const Contact& contact) {
            SceneObject* target = c.enemyActs ? contact.otherObject.Get() : &r.Owner();
            if (c.deactivate)
                target->SetActive(false);
            else
                r.GetScene().Destroy(target);
        };
        if (c.enemyActs) {
            e1.Get<Recorder>()->onContact = act;
            e2.Get<Recorder>()->onContact = act;
        } else {
            bolt.Get<Recorder>()->onContact = act;
        }
        // Lets the world see the bolt away from the enemies first, so both contacts begin together
        // in the next step.
        Frame();
        bolt.SetPosition({0.0f, 0.0f});
        Frame();
        // Further frames give a late enter or exit the chance to show up, which would break the
        // count of two below.
        for (int i = 0; i < 3; ++i) Frame();

        // The first contact reaches both sides; the second one is never told.
        const Journal heard = Sorted(journal);
        ASSERT_EQ(heard.size(), 2u) << testing::PrintToString(heard);
        EXPECT_EQ(test::Only(heard, "Bolt.enter:E").size(), 1u);
        // Which enemy comes first is left open, so the two counts are added up: exactly one of
        // them may have heard of the bolt.
        EXPECT_EQ(test::Only(heard, "E1.enter:Bolt").size() + test::Only(heard, "E2.enter:Bolt").size(), 1u);
        EXPECT_EQ(static_cast<bool>(boltRef), c.deactivate);
        // Only the deactivated bolt is still there to be destroyed.
        scene.Destroy(boltRef.Get());
        scene.Destroy(&e1);
        scene.Destroy(&e2);
        Frame();
        EXPECT_EQ(world.BodyCount(), 0);
    }
}

TEST_F(Physics, AnObjectBeingDestroyedHearsNothingInTheFrameItHasLeft) {
    // Two physics steps in one frame: the bolt destroyed in the first still
    // exists in the second, where it reaches a second enemy.
    SceneObject& bolt = Make("Bolt", {0.0f, 0.0f});
    SceneObject& e1 = Make("E1", {3.0f, 0.0f});
    Make("E2", {6.0f, 0.0f});
    auto& mover = bolt.Add<Mover>();
    mover.perPhysicsStep = true;
    e1.Get<Recorder>()->onContact = [](Recorder& r, const Contact& c) {
        r.GetScene().Destroy(c.otherObject.Get());
    };
    Frame();  // the mover starts
    int moves = 0;
    // Connected after the starting frame, so only the moves of the long frame are counted.
    mover.moves = &moves;
    mover.velocity = {150.0f, 0.0f};  // 3 units a step: at E1, then at E2
    Frame(0.04);
    // Two moves prove that the second step ran and carried the bolt to x = 6, on top of E2.
    // Without this check the missing contact with E2 could merely mean that the bolt never got
    // there.
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(Sorted(journal), Words("Bolt.enter:E1@1 E1.enter:Bolt@1"));
}

// ---------------------------------------------------------------- bodies added, removed, cloned

TEST_F(Physics, ABodyAddedDuringPlayTakesTheCollidersOfItsObjectAndChildren) {
    SceneObject& crate = Make("Crate", {0.0f, 0.0f});
    SceneObject& arm = scene.Create("Arm", &crate);
    arm.SetLocalPosition({0.0f, 1.0f});
    auto& armCollider = static_cast<CircleCollider&>(AddCollider(arm, {}));
    armCollider.SetRadius(0.25f);
    Listen(arm);
    // Gates on the crate's path and on the arm's, 3 units ahead.
    Make("Low", {3.0f, 0.0f}, {Holder::Bare, true, true}).Get<BoxCollider>()->SetSize({0.2f, 0.2f});
    Make("High", {3.0f, 1.0f}, {Holder::Bare, true, true}).Get<BoxCollider>()->SetSize({0.2f, 0.2f});
    Frame();
    // Crate, Arm, Low and High each have a bare collider, hence a body each.
    EXPECT_EQ(world.BodyCount(), 4);

    // Added while the colliders are already in the world, so they have to be moved over at once:
    // the three checks below run before a further frame does.
    auto& rb = crate.Add<RigidBody>();
    rb.SetVelocity({5.0f, 0.0f});
    EXPECT_EQ(crate.Get<Collider>()->AttachedBody(), &rb);
    EXPECT_EQ(armCollider.AttachedBody(), &rb);
    EXPECT_EQ(world.BodyCount(), 3);  // the bare bodies of crate and arm are gone
    for (int i = 0; i < 40; ++i) Frame();
    // 40 steps of 5 * 0.02 = 0.1 units each. The arm, 1 unit above, has to come along unchanged in
    // height.
    EXPECT_NEAR(crate.Position().x, 4.0f, 1e-4);
    EXPECT_NEAR(arm.Position().x, 4.0f, 1e-4);
    EXPECT_NEAR(arm.Position().y, 1.0f, 1e-4);
    // The crate passes Low, its arm passes High, and the crate hears of both.
    // Contacts of step k see the body where step k - 1 left it, 0.1 further each
    // step; Box2D's boxes carry a skin of 0.01.
    EXPECT_EQ(test::Only(Sorted(journal), "Crate."),
              Words("Crate.enter:Low@25 Crate.exit:Low@38 Crate.enter:High@28 Crate.exit:High@35"));
    EXPECT_EQ(test::Only(Sorted(journal), "Arm."), Words("Arm.enter:High@28 Arm.exit:High@35"));

    // Destroys the component, not the object: both colliders get bodies of their own again, which
    // brings the count back to 4.
    scene.Destroy(&rb);
    Frame();
    EXPECT_EQ(armCollider.AttachedBody(), nullptr);
    EXPECT_TRUE(armCollider.InWorld());
    EXPECT_EQ(world.BodyCount(), 4);
    const Vec3 stopped = crate.Position();
    for (int i = 0; i < 5; ++i) Frame();
    // With the body gone its velocity no longer drives the crate, so the position must stay
    // exactly the same.
    EXPECT_EQ(crate.Position(), stopped);
}

TEST_F(Physics, ClonesOfATemplateGetFixturesOfTheirOwn) {
    SceneObject& tpl = scene.CreateTemplate("Zombie");
    auto& tplBody = tpl.Add<RigidBody>();
    tplBody.SetGravityScale(0.0f);
    tplBody.SetMass(3.0f);
    auto& tplCircle = tpl.Add<CircleCollider>();
    tplCircle.SetTrigger(true);
    tplCircle.SetRadius(0.3f);
    tplCircle.SetOffset({0.0f, 0.1f});
    SceneObject& head = scene.CreateChild(tpl, "Head");
    head.SetLocalPosition({0.0f, 0.5f});
    head.Add<BoxCollider>().SetSize({0.4f, 0.2f});
    // Has no journal yet; the clones' recorders are connected by hand below.
    tpl.Add<Recorder>();
    // A template stays out of the world, before and after it has been cloned; otherwise it would
    // add a body to the counts.
    EXPECT_FALSE(tplCircle.InWorld());

    SceneObject& z1 = scene.Clone(tpl, {0.0f, 0.0f, 0.0f}, 0.0f);
    SceneObject& z2 = scene.Clone(tpl, {10.0f, 0.0f, 0.0f}, 0.0f);
    // Counted without running a frame: cloning puts the fixtures in the world at once, one body
    // per clone shared by its circle and its head.
    EXPECT_EQ(world.BodyCount(), 2);
    for (SceneObject* z : {&z1, &z2}) {
        auto* rb = z->Get<RigidBody>();
        auto* circle = z->Get<CircleCollider>();
        auto* box = z->FindChild("Head")->Get<BoxCollider>();
        ASSERT_TRUE(circle->InWorld());
        ASSERT_TRUE(box->InWorld());
        EXPECT_EQ(circle->AttachedBody(), rb);
        EXPECT_EQ(box->AttachedBody(), rb);
        const ColliderPlacement placed = circle->Placement();
        EXPECT_TRUE(placed.fixture);
        EXPECT_EQ(placed.body, box->Placement().body);  // both on the clone's body
        EXPECT_TRUE(placed.sensor);
        EXPECT_FLOAT_EQ(placed.radius, 0.3f);
        EXPECT_FLOAT_EQ(placed.bodyMass, 3.0f);
        EXPECT_EQ(box->Size(), Vec2(0.4f, 0.2f));
        z->Get<Recorder>()->journal = &journal;
        z->Get<Recorder>()->clock = &step;
    }
    // Each clone needs a body of its own, or moving one would move the other's colliders.
    EXPECT_NE(z1.Get<Collider>()->Placement().body, z2.Get<Collider>()->Placement().body);
    EXPECT_FALSE(tplCircle.InWorld());

    // A bolt touching the second clone's body circle only: the first hears nothing.
    Make("Bolt", {10.0f, -0.6f});
    Frame();
    EXPECT_EQ(Sorted(journal), Words("Zombie(Clone).enter:Bolt@0 Bolt.enter:Zombie(Clone)@0"));
    EXPECT_EQ(z1.Get<Recorder>()->heard, 0);
    EXPECT_EQ(z2.Get<Recorder>()->heard, 1);
}

// ---------------------------------------------------------------- integration

TEST_F(Physics, BodiesIntegrateAsTheClosedFormSays) {
    // Box2D integrates velocity first, then position (semi-implicit Euler):
    // after n steps of h, v = v0 + n a h and x = n v0 h + a h^2 n (n + 1) / 2.
    world.SetGravity({0.0f, -10.0f});
    // 50 steps of 0.02 make one second, so a constant velocity moves a body by exactly its own
    // value.
    constexpr int n = 50;
    constexpr float h = 0.02f;
    // Gives 0.0004 * 50 * 51 / 2 = 0.51, not the 0.5 of continuous motion, so gravity of 10 takes
    // a body down by 5.1.
    const float series = h * h * n * (n + 1) / 2.0f;  // the distance per unit of acceleration
    // Drag multiplies the velocity by 1 / (1 + h * drag) = 1 / 1.04 in each step, before the body
    // moves.
    const float q = 1.0f / (1.0f + h * 2.0f);         // linear drag 2 each step
    // The sum of the geometric series 4 h (q + q^2 + ... + q^n), about 1.72 units instead of the 4
    // without drag.
    const float dragged = 4.0f * h * q * (1.0f - std::pow(q, static_cast<float>(n))) / (1.0f - q);
    // Members left out of a case keep these defaults, so its expected values are zero unless it
    // names them: the static body, for one, must show no velocity although it was given one.
    struct Case {
        const char* what;
        BodyKind kind = BodyKind::Dynamic;
        Vec2 velocity{};
        float gravityScale = 0.0f;
        float linearDrag = 0.0f;
        float mass = 1.0f;
        float spin = 0.0f;  // degrees per second
        bool freezeRotation = false;
        Vec2 forceEachStep{};
        Vec2 forceOnce{};
        Vec2 impulse{};
        Vec2 expectedPosition{};
        Vec2 expectedVelocity{};
        float expectedRotation = 0.0f;
    };
    const Case cases[] = {
        {.what = "velocity", .velocity = {3, -2}, .expectedPosition = {3, -2}, .expectedVelocity = {3, -2}},
        {.what = "gravity",
         .gravityScale = 1,
         .expectedPosition = {0, -10 * series},
         .expectedVelocity = {0, -10}},
        {.what = "half gravity",
         .gravityScale = 0.5f,
         .expectedPosition = {0, -5 * series},
         .expectedVelocity = {0, -5}},
        {.what = "linear drag",
         .velocity = {4, 0},
         .linearDrag = 2,
         .expectedPosition = {dragged, 0},
         .expectedVelocity = {4.0f * std::pow(q, static_cast<float>(n)), 0}},
        {.what = "force every step on mass 2",
         .mass = 2,
         .forceEachStep = {2, 0},
         .expectedPosition = {series, 0},
         .expectedVelocity = {1, 0}},
        {.what = "a force lasts one step",
         .forceOnce = {10, 0},
         .expectedPosition = {10 * h * h * n, 0},
         .expectedVelocity = {10 * h, 0}},
        {.what = "impulse on mass 1.5",
         .mass = 1.5f,
         .impulse = {3, 0},
         .expectedPosition = {2 * h * n, 0},
         .expectedVelocity = {2, 0}},
        {.what = "kinematic ignores gravity and forces",
         .kind = BodyKind::Kinematic,
         .velocity = {1, 1},
         .gravityScale = 1,
         .forceEachStep = {100, 0},
         .expectedPosition = {1, 1},
         .expectedVelocity = {1, 1}},
        {.what = "static stays", .kind = BodyKind::Static, .velocity = {1, 1}, .gravityScale = 1},
        {.what = "spin", .spin = 90, .expectedRotation = 90},
        {.what = "frozen spin", .spin = 90, .freezeRotation = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& o = scene.Create("Body");
        o.SetPosition({0.0f, 0.0f, 7.0f});
        auto& rb = o.Add<RigidBody>();
        o.Add<CircleCollider>().SetRadius(0.25f);
        // The properties are set after body and collider have joined the world, so each setter has
        // to reach the live body.
        rb.SetKind(c.kind);
        rb.SetGravityScale(c.gravityScale);
        rb.SetLinearDrag(c.linearDrag);
        // Set to zero so that 90 degrees a second turn the body by 90 in the one second.
        rb.SetAngularDrag(0.0f);
        rb.SetMass(c.mass);
        rb.SetFreezeRotation(c.freezeRotation);
        rb.SetVelocity(c.velocity);
        rb.SetAngularVelocity(c.spin);
        // Given once before the first step: 10 on mass 1 yields a speed of 10 * 0.02 = 0.2 and
        // must be gone by the second step. The impulse acts on the velocity directly, 3 / 1.5 = 2,
        // whatever the length of a step.
        rb.AddForce(c.forceOnce);
        rb.AddImpulse(c.impulse);
        for (int i = 0; i < n; ++i) {
            rb.AddForce(c.forceEachStep);
            Frame();
        }
        // Grows with the distance fallen, as rounding does: about 0.001 for the fall of 5.1, and
        // 0.0002 where the expected y is at most 1.
        const float tolerance = 2e-4f * std::max(1.0f, std::abs(c.expectedPosition.y));
        EXPECT_NEAR(o.Position().x, c.expectedPosition.x, tolerance);
        EXPECT_NEAR(o.Position().y, c.expectedPosition.y, tolerance);
        EXPECT_EQ(o.Position().z, 7.0f);  // z is carried along
        EXPECT_NEAR(rb.Velocity().x, c.expectedVelocity.x, 2e-4);
        EXPECT_NEAR(rb.Velocity().y, c.expectedVelocity.y, 2e-4);
        EXPECT_NEAR(o.Rotation(), c.expectedRotation, 1e-2);
        EXPECT_NEAR(rb.Rotation(), c.expectedRotation, 1e-2);
        // The body and its object must agree exactly, not just within the tolerance.
        EXPECT_EQ(rb.Position(), o.Position().xy());
        scene.Destroy(&o);
        Frame();
    }
}

TEST_F(Physics, ACodeMovedBodyJumpsAndKeepsItsVelocity) {
    SceneObject& parent = scene.Create("Parent");
    SceneObject& o = scene.Create("Body", &parent);
    // Has no collider: a body alone is integrated too.
    auto& rb = o.Add<RigidBody>();
    rb.SetGravityScale(0.0f);
    rb.SetVelocity({1.0f, 0.0f});
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_NEAR(o.Position().x, 0.2f, 1e-5);

    o.SetPosition({5.0f, 5.0f});
    Frame();
    // The jump is taken over before the step, which then adds the usual 1 * 0.02.
    EXPECT_NEAR(o.Position().x, 5.02f, 1e-5);
    EXPECT_NEAR(o.Position().y, 5.0f, 1e-5);
    // The parent was at the origin, so this shifts the child by (0, -5): y goes from 5 to 0 while
    // x moves on by 0.02.
    parent.SetPosition({0.0f, -5.0f});  // moving the parent moves it too
    Frame();
    EXPECT_NEAR(o.Position().x, 5.04f, 1e-5);
    EXPECT_NEAR(o.Position().y, 0.0f, 1e-5);
    EXPECT_EQ(rb.Velocity(), Vec2(1.0f, 0.0f));
}

// ---------------------------------------------------------------- fast triggers

TEST_F(Physics, AFastBoltDoesNotPassThroughAnEnemy) {
    // A bolt of radius 0.2 at 20 units/s, moved by game code each frame,
    // against a zombie of radius 0.4, at several frame rates, heights and starts.
    for (double dt : {0.02, 1.0 / 60.0, 1.0 / 30.0}) {
        // All heights lie below the radii's sum of 0.6. At 0.4 the path through the zombie is
        // shortest, 2 * sqrt(0.36 - 0.16) = 0.89 units, which is still longer than the largest
        // jump of 0.67.
        for (float height : {0.0f, 0.2f, 0.4f}) {
            // Shifts the places where the bolt lands between its jumps, so the result does not
            // hang on one lucky alignment.
            for (float start : {0.0f, 0.13f, 0.29f}) {
                SCOPED_TRACE(testing::Message() << "dt " << dt << " height " << height << " start " << start);
                journal.clear();
                SceneObject& zombie = Make("Zombie", {0.0f, 0.0f});
                static_cast<CircleCollider*>(zombie.Get<Collider>())->SetRadius(0.4f);
                SceneObject& bolt = Make("Bolt", {-4.0f - start, height});
                static_cast<CircleCollider*>(bolt.Get<Collider>())->SetRadius(0.2f);
                bolt.Add<Mover>().velocity = {20.0f, 0.0f};
                // At 1/60, the shortest frame, 30 frames cover about 10 units, enough to get from
                // -4.29 past 4.
                for (int i = 0; i < 30; ++i) Frame(dt);
                EXPECT_GT(bolt.Position().x, 4.0f);
                // One enter and one exit: the pass has to be seen once, neither missed nor split
                // in two.
                EXPECT_EQ(test::Only(Sorted(journal), "Zombie.").size(), 2u)
                    << testing::PrintToString(journal);
                EXPECT_EQ(zombie.Get<Recorder>()->last.otherObject.Get(), &bolt);
                scene.Destroy(&zombie);
                scene.Destroy(&bolt);
                Frame();
            }
        }
    }
}

// ---------------------------------------------------------------- fields, worlds

class Names final : public engine::IgnoringVisitor {
public:
    // Filled in the order in which Fields visits the properties. The values are left unnamed and
    // untouched, so listing the names changes nothing.
    std::vector<std::string> names;
    void Bool(std::string_view n, bool&) override { names.emplace_back(n); }
    void Int(std::string_view n, int32_t&) override { names.emplace_back(n); }
    void Float(std::string_view n, float&) override { names.emplace_back(n); }
    void Vector2(std::string_view n, Vec2&) override { names.emplace_back(n); }
    void String(std::string_view n, std::string&) override { names.emplace_back(n); }
};

// Sets one Vec2 or float field by name, as a scene file would.
class SetField final : public engine::IgnoringVisitor {
public:
    // A name that matches no float or Vec2 field goes unnoticed: nothing is written and nothing is
    // reported.
    std::string name;
    float number = 0.0f;
    Vec2 vector;
    // Fields hands over references, so assigning here is the write; fields of other names keep
    // their value.
    void Float(std::string_view n, float& v) override {
        if (n == name) v = number;
    }
    void Vector2(std::string_view n, Vec2& v) override {
        if (n == name) v = vector;
    }
};

TEST_F(Physics, FieldsListEveryPropertyUnderStableNames) {
    SceneObject& o = scene.Create("O");
    struct Case {
        engine::Component* component;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {&o.Add<RigidBody>(),
         {"kind", "simulated", "velocity", "angularVelocity", "gravityScale", "mass", "linearDrag",
          "angularDrag", "freezeRotation"}},
        {&o.Add<CircleCollider>(), {"isTrigger", "offset", "radius", "friction", "bounciness", "layer"}},
        {&o.Add<BoxCollider>(), {"isTrigger", "offset", "size", "friction", "bounciness", "layer"}},
    };
    for (const Case& c : cases) {
        Names names;
        c.component->Fields(names);
        // Compares the order as well as the names, so a renamed, added or reordered property
        // fails.
        EXPECT_EQ(names.names, c.expected) << c.component->TypeName();
    }
}

TEST_F(Physics, FieldsShowTheLiveStateAndWritesReachTheWorld) {
    SceneObject& o = scene.Create("O");
    auto& rb = o.Add<RigidBody>();
    auto& circle = o.Add<CircleCollider>();
    world.SetGravity({0.0f, -10.0f});
    for (int i = 0; i < 5; ++i) Frame();

    struct Velocity final : engine::IgnoringVisitor {
        Vec2 seen;
        void Vector2(std::string_view n, Vec2& v) override {
            if (n == "velocity") seen = v;
        }
    } read;
    rb.Fields(read);
    // Five steps of 0.02 under gravity of 10 give -1. The value is never set by hand, so it can
    // only come from the simulation.
    EXPECT_NEAR(read.seen.y, -1.0f, 1e-5);  // what a state dump shows is the body's velocity

    SetField write;
    write.name = "velocity";
    write.vector = {2.0f, 0.0f};
    rb.Fields(write);
    // Read back through the component, without a frame in between: the write must have reached it
    // when Fields returns.
    EXPECT_EQ(rb.Velocity(), Vec2(2.0f, 0.0f));

    SetField grow;
    grow.name = "radius";
    grow.number = 1.5f;
    circle.Fields(grow);
    // The new radius may rebuild the fixture, but the collider has to be in the world again before
    // the next frame.
    ASSERT_TRUE(circle.InWorld());
    EXPECT_FLOAT_EQ(circle.Placement().radius, 1.5f);
}

TEST(PhysicsWorlds, WithoutAWorldBodiesAndCollidersDoNothing) {
    Scene scene;
    SceneObject& o = scene.Create("O");
    auto& rb = o.Add<RigidBody>();
    rb.SetVelocity({1.0f, 0.0f});
    rb.AddForce({5.0f, 0.0f});
    auto& c = o.Add<CircleCollider>();
    test::RunFrames(scene, 5);
    EXPECT_FALSE(c.InWorld());
    EXPECT_FALSE(rb.InWorld());
    // With no world there is nobody to integrate: neither velocity nor force moves the object, and
    // the velocity reads back as it was set.
    EXPECT_EQ(o.Position(), Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(rb.Velocity(), Vec2(1.0f, 0.0f));
}

TEST(PhysicsWorlds, AWorldRemovedAndDestroyedFirstLetsGoOfItsComponents) {
    Scene scene;
    SceneObject& o = scene.Create("O");
    // Declared outside the inner block, because the components belong to the scene and are used
    // after the world is gone.
    Collider* c = nullptr;
    RigidBody* rb = nullptr;
    {
        PhysicsWorld world;
        const engine::SystemHandle worldSystem = scene.AddSystem(world);
        rb = &o.Add<RigidBody>();
        c = &o.Add<CircleCollider>();
        // A second collider without a RigidBody, so the world also has a body of its own making to
        // let go of.
        scene.Create("Wall").Add<BoxCollider>();
        test::RunFrames(scene, 3);
        EXPECT_TRUE(c->InWorld());
        // Has to come before the closing brace, where the world is destroyed while the scene lives
        // on.
        scene.RemoveSystem(world);
    }
    EXPECT_FALSE(c->InWorld());
    EXPECT_FALSE(rb->InWorld());
    // From here on there is little to compare: toggling, setting a velocity, running frames and
    // destroying must simply work without reaching for the destroyed world.
    c->SetEnabled(false);
    c->SetEnabled(true);
    rb->SetVelocity({1.0f, 0.0f});
    test::RunFrames(scene, 2);
    scene.Destroy(&o);
    test::RunFrames(scene, 1);
}

}  // namespace
