// Scene graph: lookups, transforms, parenting and handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "support/probe.h"

using engine::Scene;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// Builds small scenes in memory and checks them through lookups, transforms, parenting and
// handles. Tests create a Scene of their own, so no state passes between them, and objects are
// owned by that scene while the tests hold plain pointers or references. A destroyed object is
// looked for only after FlushDestroyed or RunFrame has followed Destroy. Positions that went
// through a rotation are compared here to within 1e-4 on each axis, because float sines and
// cosines leave small errors.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Lookups, FindOnlyActiveObjectsInCreationOrder) {
    Scene s;
    SceneObject& first = s.Create("Enemy");
    SceneObject& second = s.Create("Enemy");
    SceneObject& holder = s.Create("Holder");
    SceneObject& third = s.Create("Enemy", &holder);
    // Name and tag are the same word, so the three objects are reachable through both lookups. The
    // third sits under holder, yet it must still come last because it was made last.
    for (SceneObject* o : {&first, &second, &third}) o->SetTag("Enemy");

    EXPECT_EQ(s.Find("Enemy"), &first);
    EXPECT_EQ(s.FindAllWithTag("Enemy"), (std::vector<SceneObject*>{&first, &second, &third}));

    // After these two calls the first is off by its own flag and the third by its parent's, which
    // leaves the second as the only answer.
    first.SetActive(false);
    holder.SetActive(false);  // an inactive ancestor hides its children too
    EXPECT_EQ(s.Find("Enemy"), &second);
    EXPECT_EQ(s.FindWithTag("Enemy"), &second);
    EXPECT_EQ(s.FindAll("Enemy"), (std::vector<SceneObject*>{&second}));

    second.SetActive(false);
    EXPECT_EQ(s.Find("Enemy"), nullptr);
    EXPECT_TRUE(s.FindAllWithTag("Enemy").empty());
    EXPECT_EQ(s.FindPath("Holder/Enemy"), &third);  // paths see inactive objects
    EXPECT_EQ(s.FindPath("Holder/Nobody"), nullptr);
}

TEST(Lookups, RenamingAndRetaggingKeepTheIndexesRight) {
    Scene s;
    SceneObject& a = s.Create("A");
    SceneObject& b = s.Create("B");
    // The renames overlap on purpose: b joins the name A while a still has it, then a leaves, and
    // b goes to Z and back. An entry left behind at any step would show up in FindAll("A") as a or
    // as a second b.
    b.SetName("A");
    a.SetName("C");
    b.SetName("Z");
    b.SetName("A");
    EXPECT_EQ(s.FindAll("A"), (std::vector<SceneObject*>{&b}));
    EXPECT_EQ(s.Find("C"), &a);
    a.SetName("A");  // back in creation order: a before b
    EXPECT_EQ(s.FindAll("A"), (std::vector<SceneObject*>{&a, &b}));
    a.SetTag("Player");
    EXPECT_EQ(s.FindWithTag("Player"), &a);
    // Taking the tag away must empty the Player lookup, not leave it with the last object that had
    // the tag.
    a.SetTag("Untagged");
    EXPECT_EQ(s.FindWithTag("Player"), nullptr);
}

// A horde's oldest enemies go first: the first active one is found past the
// gone, and an older object tagged again comes before them all.
TEST(Lookups, TheFirstTaggedObjectIsFoundPastTheOnesThatWent) {
    Scene s;
    std::vector<SceneObject*> horde;
    for (int i = 0; i < 10; ++i) {
        horde.push_back(&s.Create("E" + std::to_string(i)));
        horde.back()->SetTag("Enemy");
    }
    // The rounds run one after another on the same scene, so losses add up. Round three destroys 4
    // while 3 is still in front, so the answer stays 3. When 3 goes in round four, the lookup must
    // also step over the gap at 4 and answer 5.
    const struct {
        std::vector<int> destroyed;  // this round, by place in the horde
        int retagged;                // tagged away and back again before the round ends, or -1
        int first;
    } rounds[] = {
        {{0}, -1, 1}, {{1, 2}, -1, 3}, {{4}, -1, 3},        {{3}, -1, 5},
        {{}, 5, 5},   {{5, 6}, 7, 7},  {{7, 8, 9}, -1, -1},
    };
    for (const auto& round : rounds) {
        for (int i : round.destroyed) s.Destroy(horde[static_cast<size_t>(i)]);
        s.FlushDestroyed();
        if (round.retagged >= 0) {
            horde[static_cast<size_t>(round.retagged)]->SetTag("Resting");
            // While the object is tagged away it must not be returned, even though it was the
            // first one a moment ago. Tagged back, it takes its place by creation order again: in
            // round five, 5 comes before 6.
            EXPECT_NE(s.FindWithTag("Enemy"), horde[static_cast<size_t>(round.retagged)]);
            horde[static_cast<size_t>(round.retagged)]->SetTag("Enemy");
        }
        EXPECT_EQ(s.FindWithTag("Enemy"),
                  round.first < 0 ? nullptr : horde[static_cast<size_t>(round.first)]);
    }
}

// The lookups keep each object's active flag beside it: every way the flag
// changes must reach them. After each step they are checked against the
// objects themselves, in creation order.
TEST(Lookups, FollowEveryChangeOfTheActiveFlag) {
    Scene s;
    std::vector<SceneObject*> made;  // creation order
    // Records objects as they are made, because check compares whole lists and so depends on the
    // order of made.
    auto make = [&](const char* name, SceneObject* parent = nullptr) -> SceneObject& {
        SceneObject& o = s.Create(name, parent);
        o.SetTag("Enemy");
        made.push_back(&o);
        return o;
    };
    // Works out the expected lists from ActiveInHierarchy on the objects, then compares the tag
    // lookups, in both list forms and the single one, and the name lookup with them. The step's
    // text names the failing stage.
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        std::vector<SceneObject*> active;
        for (SceneObject* o : made)
            if (o->ActiveInHierarchy()) active.push_back(o);
        EXPECT_EQ(s.FindAllWithTag("Enemy"), active);
        std::vector<engine::Ref<SceneObject>> refs{nullptr, nullptr};  // cleared first
        s.FindAllWithTag("Enemy", refs);
        std::vector<SceneObject*> resolved;
        for (const auto& r : refs) resolved.push_back(r.Get());
        EXPECT_EQ(resolved, active);
        EXPECT_EQ(s.FindWithTag("Enemy"), active.empty() ? nullptr : active.front());
        std::vector<SceneObject*> named;
        for (SceneObject* o : active)
            if (o->Name() == "Walker") named.push_back(o);
        EXPECT_EQ(s.FindAll("Walker"), named);
    };

    SceneObject& camp = make("Camp");
    SceneObject& walker = make("Walker", &camp);
    SceneObject& lone = make("Walker");
    check("made");
    camp.SetActive(false);
    check("the parent switched off");
    // The child's own flag changes while its parent is off, so nothing visible changes yet. The
    // change must still be remembered when camp comes back on.
    walker.SetActive(false);
    camp.SetActive(true);
    check("the parent back on, the child still off");
    walker.SetActive(true);
    lone.SetParent(&camp, true);
    camp.SetActive(false);
    check("moved under a parent that then went off");
    // No SetActive call is made here: leaving an inactive parent is enough to make lone active, so
    // SetParent must update the lookups too.
    lone.SetParent(nullptr, true);
    check("moved out again");

    // A template with a child switched off, cloned in the open and under
    // the switched-off parent.
    SceneObject& t = s.CreateTemplate("Squad");
    // The template and its child share tag and name with live objects but are never added to made,
    // so check fails if a lookup returns either of them.
    t.SetTag("Enemy");
    SceneObject& scout = s.CreateChild(t, "Walker");
    scout.SetTag("Enemy");
    scout.SetActive(false);
    SceneObject& squad = s.Clone(t);
    made.push_back(&squad);
    made.push_back(squad.Child(0));
    check("cloned with a child off");
    squad.Child(0)->SetActive(true);
    check("the clone's child on");
    SceneObject& hidden = s.Clone(t, &camp);
    SceneObject* hiddenScout = hidden.Child(0);
    made.push_back(&hidden);
    made.push_back(hiddenScout);
    check("cloned under a parent that is off");
    // The hidden clone appears now, but its child stays out because it copied the template's
    // switched-off flag.
    camp.SetActive(true);
    check("that parent on again");

    // Built several at once: listed as they are made, active once woken.
    s.BeginConstruction();
    SceneObject& built = make("Walker");
    built.SetActive(false);
    s.EndConstruction({&built});
    check("built switched off");
    built.SetActive(true);
    check("built switched on");

    // Everything under camp at this point. lone was moved out earlier, so it must survive.
    const std::vector<SceneObject*> gone{&camp, &walker, &hidden, hiddenScout};
    s.Destroy(&camp);
    s.RunFrame(0.02);
    // The destroyed pointers are only compared, not followed. They must leave made before check
    // runs, since check calls into each object there.
    std::erase_if(made, [&](SceneObject* o) { return std::find(gone.begin(), gone.end(), o) != gone.end(); });
    check("a tree destroyed");
}

TEST(Lookups, TemplatesAreNotPartOfTheScene) {
    Scene s;
    SceneObject& t = s.CreateTemplate("Zombie");
    s.CreateChild(t, "Eyes");
    EXPECT_TRUE(t.IsTemplate());
    EXPECT_EQ(s.Find("Zombie"), nullptr);
    EXPECT_EQ(s.Find("Eyes"), nullptr);
    EXPECT_EQ(s.Template("Zombie"), &t);
    EXPECT_EQ(t.FindChild("Eyes")->Path(), "@Zombie/Eyes");
    EXPECT_EQ(s.ObjectCount(), 0u);
}

TEST(Transform, WorldValuesComposeThroughParents) {
    Scene s;
    SceneObject& parent = s.Create("Parent");
    // A local point is scaled, then turned, then moved. For (1, 1, 3): scaled to (2, 2, 3), turned
    // 90 degrees to (-2, 2, 3), moved to (8, 7, 3).
    parent.SetLocalPosition({10, 5, 0});
    parent.SetLocalRotation(90);
    parent.SetLocalScale({2, 2, 1});
    SceneObject& child = s.Create("Child", &parent);

    struct Case {
        Vec3 local;
        Vec3 world;
    };
    const Case cases[] = {
        {{0, 0, 0}, {10, 5, 0}},
        {{1, 0, 0}, {10, 7, 0}},  // x axis turned to y, doubled
        {{0, 1, 0}, {8, 5, 0}},
        {{1, 1, 3}, {8, 7, 3}},  // z is carried along
    };
    for (const Case& c : cases) {
        child.SetLocalPosition(c.local);
        ExpectNear(child.Position(), c.world);
        child.SetPosition(c.world);
        ExpectNear(child.LocalPosition(), c.local);
    }
    // The child has no rotation of its own, so 90 comes from the parent. Its right then points
    // along +y and its up along -x.
    EXPECT_FLOAT_EQ(child.Rotation(), 90.0f);
    EXPECT_NEAR(child.Right().x, 0.0f, 1e-6f);
    EXPECT_NEAR(child.Right().y, 1.0f, 1e-6f);
    EXPECT_NEAR(child.Up().x, -1.0f, 1e-6f);
    child.Rotate(-90);
    EXPECT_FLOAT_EQ(child.Rotation(), 0.0f);
}

TEST(Transform, ReparentingKeepsTheWorldPlacement) {
    Scene s;
    SceneObject& a = s.Create("A");
    a.SetLocalPosition({3, 4, 0});
    a.SetLocalRotation(30);
    SceneObject& b = s.Create("B");
    b.SetLocalPosition({-2, 1, 0});
    b.SetLocalRotation(45);
    b.SetLocalScale({0.5f, 0.5f, 1});

    // The world placement is kept by default, so the local values must change: the rotation
    // becomes 30 - 45 = -15 degrees and the scale 1 / 0.5 = 2.
    a.SetParent(&b);
    ExpectNear(a.Position(), {3, 4, 0});
    EXPECT_NEAR(a.Rotation(), 30.0f, 1e-4f);
    EXPECT_NEAR(a.LossyScale().x, 1.0f, 1e-6f);
    EXPECT_EQ(b.ChildCount(), 1u);
    EXPECT_EQ(b.Child(0), &a);
    EXPECT_EQ(s.Roots().size(), 1u);

    // Here the local values stay as they are and now count from the root, so world and local
    // position agree.
    a.SetParent(nullptr, /*keepWorld=*/false);
    ExpectNear(a.Position(), a.LocalPosition());
    b.SetParent(&a);
    a.SetParent(&b);  // would be a cycle: refused
    EXPECT_EQ(a.Parent(), nullptr);
    SceneObject& stored = s.CreateTemplate("Stored");
    a.SetParent(&stored);  // a live object cannot go into a template
    EXPECT_EQ(a.Parent(), nullptr);
}

TEST(Handles, ARefToADestroyedObjectReadsEmptyEvenWhenItsSlotIsReused) {
    Scene s;
    engine::Ref<SceneObject> old(s.Create("Old"));
    s.Destroy(old.Get());
    s.RunFrame(0.02);
    SceneObject& fresh = s.Create("Fresh");  // likely takes the freed slot
    EXPECT_FALSE(old);
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_NE(old.Get(), &fresh);
    // Get answers null for a stale handle, while the arrow throws instead of following a dead
    // pointer. A handle that was never set behaves the same way.
    EXPECT_THROW(old->Name(), std::logic_error);
    engine::Ref<SceneObject> empty;
    EXPECT_THROW(empty->Name(), std::logic_error);
}

}  // namespace
