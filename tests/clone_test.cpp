// Cloning templates: names, placement, copied fields and remapped references.
#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "support/probe.h"

using engine::Ref;
using engine::Scene;
using engine::SceneObject;
using engine::Vec3;

namespace {

// A component with one field of every kind and an internal counter.
class Holder : public engine::Component {
    HF_COMPONENT(Holder)
public:
    bool flag = false;
    int32_t count = 0;
    float speed = 0.0f;
    std::string title;
    engine::Color tint;
    Vec3 offset;
    Ref<SceneObject> target;  // scene object
    Ref<Holder> buddy;        // component
    std::vector<Ref<SceneObject>> list;
    std::vector<float> weights;
    int internal = 0;  // not a field: starts from the class's value in a clone

    // Each field is handed over by reference with a name, so one method can serve both reading and
    // writing. What is listed here is what a clone copies: count set to 7 arrives as 7, while
    // internal, which is left out, stays at its initialiser.
    void Fields(engine::FieldVisitor& f) override {
        f("flag", flag);
        f("count", count);
        f("speed", speed);
        f("title", title);
        f("tint", tint);
        f("offset", offset);
        f("target", target);
        f("buddy", buddy);
        f("list", list);
        f("weights", weights);
    }
};

TEST(Clone, IsNamedAfterItsTemplateAndPlacedInWorldSpace) {
    Scene s;
    SceneObject& t = s.CreateTemplate("Zombie");
    t.SetTag("Enemy");
    s.CreateChild(t, "Shadow").SetLocalPosition({0, -1, 0});
    SceneObject& level = s.Create("Level");
    level.SetLocalPosition({100, 50, 0});
    level.SetLocalScale({2, 2, 1});

    // The parent is moved and scaled so that world and local values differ. For a world position
    // of (3, 4) under it, the clone's local position has to be ((3 - 100) / 2, (4 - 50) / 2) =
    // (-48.5, -23), and a world scale of 1 needs a local scale of 0.5.
    SceneObject& c = s.Clone(t, {3, 4, 0}, 0.0f, &level);
    EXPECT_EQ(c.Name(), "Zombie(Clone)");
    EXPECT_EQ(c.Child(0)->Name(), "Shadow");  // only the root is renamed
    EXPECT_EQ(c.Tag(), "Enemy");
    EXPECT_EQ(c.Parent(), &level);
    EXPECT_NEAR(c.Position().x, 3.0f, 1e-4f);  // the world position is kept under the parent
    EXPECT_NEAR(c.Position().y, 4.0f, 1e-4f);
    EXPECT_NEAR(c.LossyScale().x, 1.0f, 1e-6f);
    // The template carries the same tag and was made first, so getting the clone back shows that
    // the search passes over templates.
    EXPECT_EQ(s.FindWithTag("Enemy"), &c);
    EXPECT_FALSE(c.IsTemplate());

    SceneObject& again = s.Clone(c);  // a live object can be cloned too
    EXPECT_EQ(again.Name(), "Zombie(Clone)(Clone)");
}

TEST(Clone, CopiesFieldsAndRemapsReferencesInsideTheTree) {
    Scene s;
    SceneObject& outside = s.Create("Outside");
    SceneObject& t = s.CreateTemplate("Drone");
    SceneObject& eye = s.CreateChild(t, "Eye");
    Holder& h = t.Add<Holder>();
    Holder& eyeHolder = eye.Add<Holder>();
    h.flag = true;
    h.count = 7;
    h.speed = 2.5f;
    h.title = "drone";
    h.tint = {0.1f, 0.2f, 0.3f, 0.4f};
    h.offset = {1, 2, 3};
    // The references cover each case of remapping: a child's object, a child's component, the root
    // itself, an object outside the tree and an empty reference. The empty one must keep its slot,
    // so the copied list still has three entries.
    h.target = Ref<SceneObject>(eye);
    h.buddy = Ref<Holder>(eyeHolder);
    h.list = {Ref<SceneObject>(outside), Ref<SceneObject>(t), Ref<SceneObject>()};
    h.weights = {0.5f, 0.25f};
    // Differs from the initialiser 0, so a clone that took this value over would be noticed.
    h.internal = 42;
    eyeHolder.target = Ref<SceneObject>(outside);

    SceneObject& c = s.Clone(t, {0, 0, 0}, 0.0f);
    Holder* ch = c.Get<Holder>();
    ASSERT_NE(ch, nullptr);
    SceneObject* ceye = c.FindChild("Eye");
    EXPECT_TRUE(ch->flag);
    EXPECT_EQ(ch->count, 7);
    EXPECT_EQ(ch->speed, 2.5f);
    EXPECT_EQ(ch->title, "drone");
    EXPECT_EQ(ch->tint, (engine::Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(ch->offset, (Vec3{1, 2, 3}));
    EXPECT_EQ(ch->weights, (std::vector<float>{0.5f, 0.25f}));
    EXPECT_EQ(ch->internal, 0);
    EXPECT_EQ(ch->target.Get(), ceye);  // inside: the copy
    EXPECT_EQ(ch->buddy.Get(), ceye->Get<Holder>());
    ASSERT_EQ(ch->list.size(), 3u);
    EXPECT_EQ(ch->list[0].Get(), &outside);  // outside: unchanged
    EXPECT_EQ(ch->list[1].Get(), &c);
    EXPECT_FALSE(ch->list[2]);
    EXPECT_EQ(ceye->Get<Holder>()->target.Get(), &outside);
    EXPECT_EQ(h.target.Get(), &eye);  // the template is untouched
}

TEST(Clone, TemplatesNeverRunAndClonesStartLikeNewObjects) {
    test::Journal j;
    // The probes write through this global pointer to a local of the test. It is set before any
    // probe is added and reset on the last line, before the journal goes out of scope.
    test::g_journal = &j;
    Scene s;
    SceneObject& t = s.CreateTemplate("T");
    test::AddProbe(t, "t");
    SceneObject& hidden = s.CreateChild(t, "Hidden");
    test::AddProbe(hidden, "hidden");
    // Switched off in the template, so the copy starts inactive as well and its probe logs nothing
    // until it is activated.
    hidden.SetActive(false);
    s.RunFrame(0.02);
    EXPECT_TRUE(j.empty());

    SceneObject& c = s.Clone(t);
    EXPECT_EQ(j, (test::Journal{"t.create", "t.enable"}));  // at once, before the next frame
    EXPECT_FALSE(c.FindChild("Hidden")->ActiveInHierarchy());
    j.clear();
    s.RunFrame(0.02);
    EXPECT_EQ(j, (test::Journal{"t.first", "t.frame", "t.after"}));
    // The journal is not cleared here and still holds the frame's entries from "t", so the next
    // check filters by "hidden".
    c.FindChild("Hidden")->SetActive(true);
    EXPECT_EQ(test::Only(j, "hidden"), (test::Journal{"hidden.create", "hidden.enable"}));
    test::g_journal = nullptr;
}

TEST(Clone, ClonesOfClonesAndDestroyedClonesLeaveNoTrace) {
    Scene s;
    SceneObject& t = s.CreateTemplate("Bolt");
    t.Add<Holder>();
    // Each round clones the template, not the previous clone. The totals are read after a frame
    // and must be zero although the template and its Holder still exist, so neither of them is
    // counted.
    for (int i = 0; i < 50; ++i) s.Destroy(&s.Clone(t));
    s.RunFrame(0.02);
    EXPECT_EQ(s.ObjectCount(), 0u);
    EXPECT_TRUE(s.Components().empty());
    EXPECT_EQ(s.Find("Bolt(Clone)"), nullptr);
}

}  // namespace
