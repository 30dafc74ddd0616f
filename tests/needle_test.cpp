// The homing needle: it flies at the enemy of the tag lookup at 10 units a
// second, nose first, stays on it while it dies, moves on to the next one,
// and vanishes in the first frame in which the hub sees no enemy.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "shared/motion.h"
#include "support/enemies_fixture.h"
#include "weapons/aigule.h"

namespace {

class Needles : public test::EnemiesFixture {
protected:
    void SetUp() override {
        EnemiesFixture::SetUp();
        needle = &scene.CreateTemplate("Needle");
        needle->SetTag("Bolt");
        needle->Add<game::aigule>();
        needle->Add<engine::RigidBody>().SetGravityScale(0.0f);
        auto& collider = needle->Add<engine::CircleCollider>();
        collider.SetTrigger(true);
        collider.SetRadius(0.18f);
    }
    engine::Ref<engine::SceneObject> Needle(engine::Vec3 at) { return &scene.Clone(*needle, at, 0.0f); }
    // Enemies that stand still (their chase is off, after their first frame)
    // but still die of a touch.
    void StandStill(std::initializer_list<engine::SceneObject*> enemies) {
        Frames(1);
        for (engine::SceneObject* e : enemies) e->Get<game::EnemyManager>()->SetEnabled(false);
    }

    engine::SceneObject* needle{};
};

TEST_F(Needles, HomesOnTheEnemyOfTheLookupStaysOnItThenTakesTheNextOne) {
    QuietBattle();
    engine::SceneObject& first = Zombie({0, 4, 0});
    engine::SceneObject& second = Zombie({-5, 4, 0});
    StandStill({&first, &second});
    const engine::Ref<engine::SceneObject> firstRef = &first, secondRef = &second;
    const engine::Vec3 firstAt = first.Position(), secondAt = second.Position();
    const engine::Ref<engine::SceneObject> n = Needle({3, 0, 0});

    Frames(1);
    const engine::Vec3 expected = game::StepTowards(engine::Vec3{3, 0, 0}, firstAt, 10.0f * float(kDt));
    EXPECT_NEAR(n->Position().x, expected.x, 1e-5f);
    EXPECT_NEAR(n->Position().y, expected.y, 1e-5f);
    EXPECT_EQ(n->Position().z, 0.0f);
    EXPECT_NEAR(n->Rotation(), game::AimAngleDegrees(n->Position(), firstAt), 1e-3f);
    EXPECT_GT(n->Rotation(), 90.0f);  // up and to the left

    // 5 units at 10 a second: on the first enemy after half a second, which dies of it.
    Seconds(0.55);
    ASSERT_TRUE(n);
    EXPECT_TRUE(first.Get<game::EnemyManager>()->Dead());
    EXPECT_FALSE(second.Get<game::EnemyManager>()->Dead());
    EXPECT_EQ(hub->CurrentKilled, 1);
    EXPECT_NEAR(n->Position().x, firstAt.x, 1e-5f);
    EXPECT_NEAR(n->Position().y, firstAt.y, 1e-5f);

    // The corpse goes half a second after the hit; the needle, untouched by
    // the contact, then heads for the other enemy.
    while (firstRef) {
        EXPECT_NEAR(n->Position().y, firstAt.y, 1e-5f);
        Frames(1);
    }
    const engine::Vec3 from = n->Position();
    Frames(1);
    const engine::Vec3 next = game::StepTowards(from, secondAt, 10.0f * float(kDt));
    EXPECT_NEAR(n->Position().x, next.x, 1e-5f);
    EXPECT_NEAR(n->Position().y, next.y, 1e-5f);
    EXPECT_NEAR(n->Rotation(), game::AimAngleDegrees(n->Position(), secondAt), 1e-3f);
    EXPECT_GT(std::abs(n->Rotation()), 179.0f);  // due left
    Seconds(0.6);
    ASSERT_TRUE(n);
    EXPECT_TRUE(second.Get<game::EnemyManager>()->Dead());
    EXPECT_EQ(hub->CurrentKilled, 2);
    EXPECT_NEAR(n->Position().x, secondAt.x, 1e-5f);

    // The last enemy gone, the needle goes in the first frame the hub sees none.
    while (secondRef) {
        ASSERT_TRUE(n);
        Frames(1);
    }
    if (hub->EnemyAvailable) Frames(1);
    EXPECT_FALSE(hub->EnemyAvailable);
    EXPECT_FALSE(n);
}

TEST_F(Needles, AllNeedlesVanishInTheFirstFrameWithoutEnemies) {
    QuietBattle();
    engine::SceneObject& enemy = Zombie({0, 30, 0});
    StandStill({&enemy});
    std::vector<engine::Ref<engine::SceneObject>> needles;
    for (float x : {-2.0f, 0.0f, 2.0f}) needles.push_back(Needle({x, 0, 0}));
    Frames(3);
    for (const auto& n : needles) ASSERT_TRUE(n);

    // The enemy goes at the end of a frame; the needles live on up to the
    // frame in which the hub first sees none, and go in that very frame.
    scene.Destroy(&enemy);
    int frames = 0;
    do {
        for (const auto& n : needles) ASSERT_TRUE(n);
        Frames(1);
    } while (hub->EnemyAvailable && ++frames < 5);
    EXPECT_FALSE(hub->EnemyAvailable);
    for (const auto& n : needles) EXPECT_FALSE(n);

    // Released on an empty map, a needle lasts no longer than its first frame.
    const engine::Ref<engine::SceneObject> late = Needle({0, 0, 0});
    Frames(1);
    EXPECT_FALSE(late);
    EXPECT_EQ(hub->CurrentKilled, 0);
}

TEST_F(Needles, AFrameWhoseLookupFindsNoEnemyIsSkipped) {
    // Outside a battle the hub does not refresh its count: it still says an
    // enemy exists while none is there.
    splash->GameLoaded = true;
    Frames(1);
    hub->EnemyAvailable = true;
    const engine::Ref<engine::SceneObject> n = Needle({1, 2, 0});
    Frames(3);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->Position().x, 1.0f);
    EXPECT_EQ(n->Position().y, 2.0f);
    EXPECT_EQ(n->Get<game::aigule>()->manager.Get(), scene.Find("GameManager"));
    EXPECT_EQ(n->Get<game::aigule>()->rb.Get(), n->Get<engine::RigidBody>());

    hub->EnemyAvailable = false;
    Frames(1);
    EXPECT_FALSE(n);
}

}  // namespace
