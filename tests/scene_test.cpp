// Scene graph: lookups, transforms, parenting and handles.
#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "support/probe.h"

using engine::Scene;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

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
    for (SceneObject* o : {&first, &second, &third}) o->SetTag("Enemy");

    EXPECT_EQ(s.Find("Enemy"), &first);
    EXPECT_EQ(s.FindAllWithTag("Enemy"), (std::vector<SceneObject*>{&first, &second, &third}));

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
    a.SetTag("Untagged");
    EXPECT_EQ(s.FindWithTag("Player"), nullptr);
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

    a.SetParent(&b);
    ExpectNear(a.Position(), {3, 4, 0});
    EXPECT_NEAR(a.Rotation(), 30.0f, 1e-4f);
    EXPECT_NEAR(a.LossyScale().x, 1.0f, 1e-6f);
    EXPECT_EQ(b.ChildCount(), 1u);
    EXPECT_EQ(b.Child(0), &a);
    EXPECT_EQ(s.Roots().size(), 1u);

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
    EXPECT_THROW(old->Name(), std::logic_error);
    engine::Ref<SceneObject> empty;
    EXPECT_THROW(empty->Name(), std::logic_error);
}

}  // namespace
