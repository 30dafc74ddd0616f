// The player's homing bolt: homing on the enemy of the tag lookup, its
// deadlines, the flight to a diamond position and the diamonds it leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "shared/motion.h"
#include "support/enemies_fixture.h"

namespace {

using Bolts = test::EnemiesFixture;

// Stops at the first frame whose time reaches t. The 1e-9 of slack keeps rounding in the summed
// frame times from adding one frame too many.
void RunUntil(engine::Scene& scene, double t) {
    while (scene.Time().time + 1e-9 < t) scene.RunFrame(1.0 / 60.0);
}

TEST_F(Bolts, EveryBoltHomesOnTheFirstEnemyOfTheLookupAndKillsIt) {
    QuietBattle();
    engine::SceneObject& first = Zombie({0, 4, 0});
    engine::SceneObject& second = Zombie({-4, 0, 0});
    Frames(2);  // the hub sees them
    // Their managers go off only after the frames in which the hub sees them. The expected step
    // below uses a target position read once, so the first enemy has to stay put.
    for (engine::SceneObject* e : {&first, &second}) e->Get<game::EnemyManager>()->SetEnabled(false);
    engine::SceneObject& a = Bolt({0, 0, 0});
    engine::SceneObject& b = Bolt({2, 0, 0});
    // The bolts are destroyed later in this test, and a Ref then tests false. The plain references
    // a and b must not be touched after that point.
    const engine::Ref<engine::SceneObject> refA = &a, refB = &b;
    const engine::Vec3 target = first.Position();
    const engine::Vec3 bStart = b.Position();
    scene.RunFrame(1.0 / 60.0);
    // Both went 10 units a second towards the first enemy, nose on it.
    const float step = 10.0f / 60.0f;
    // Bolt a starts straight below the target, so its whole step of about 0.167 goes into y and it
    // points at 90 degrees. Bolt b flies at a slant and needs the full calculation.
    const engine::Vec3 expectedB = game::StepTowards(bStart, target, step);
    EXPECT_NEAR(b.Position().x, expectedB.x, 1e-4f);
    EXPECT_NEAR(b.Position().y, expectedB.y, 1e-4f);
    EXPECT_NEAR(a.Position().y, step, 1e-4f);
    EXPECT_NEAR(a.Rotation(), 90.0f, 1e-3f);
    EXPECT_NEAR(b.Rotation(), game::AimAngleDegrees(b.Position(), target), 1e-3f);
    EXPECT_TRUE(a.Get<game::BoltSHooter>()->EnemyDispo);

    // Bolt b has the longer way, from (2, 0) to (0, 4), about 4.47 units. Half a second at 10
    // units a second covers 5, so both have made contact by then.
    Seconds(0.5);
    EXPECT_FALSE(refA);  // ended on the contact
    EXPECT_FALSE(refB);
    // Two bolts reach the same enemy, yet it counts as one kill.
    EXPECT_EQ(hub->CurrentKilled, 1);
    EXPECT_TRUE(first.Get<game::EnemyManager>()->Dead());
    EXPECT_FALSE(second.Get<game::EnemyManager>()->Dead());
}

TEST_F(Bolts, WithEnemiesABoltThatTouchesNoneEndsAfterOneAndAHalfSeconds) {
    QuietBattle();
    // In 1.5 seconds a bolt covers about 15 units, so an enemy 200 away is never touched and only
    // the deadline can end the flight.
    engine::SceneObject& far = Zombie({0, 200, 0});
    Frames(2);
    far.Get<game::EnemyManager>()->SetEnabled(false);
    const engine::Ref<engine::SceneObject> bolt = &Bolt({0, 0, 0});
    const double fired = scene.Time().time;
    // The checks at 1.45 and 1.55 leave about three frames on either side of the deadline.
    RunUntil(scene, fired + 1.45);
    EXPECT_TRUE(bolt);
    RunUntil(scene, fired + 1.55);
    EXPECT_FALSE(bolt);
    EXPECT_EQ(Drops(), 0u);
}

TEST_F(Bolts, OnAnEmptyMapABoltFliesToItsDiamondPositionOrBecomesADiamondOnTheWay) {
    QuietBattle();
    Frames(2);
    ASSERT_TRUE(hub->DiamondBolt);
    struct Case {
        const char* what;
        engine::Vec3 position;  // every diamond position here
        double endsAfter;       // about
        bool underDiamondPos;
        engine::Vec3 diamondAt;
        float rotation;
    };
    // At 10 units a second, 5 units take 0.5 seconds, while 15 would take 1.5 and are cut short at
    // 1.0, after 10 units. In the last row the bolt gets to x = 3 but stays at z = 0, so it never
    // arrives. Diamonds left on the way keep the flight's angle, 90 or 0, while the one that
    // arrives expects 30.
    const Case table[] = {
        {"5 units away: arrives", {5, 0, 0}, 0.5, true, {5, 0, 0}, 30.0f},
        {"15 units away: 10 units along", {0, 15, 0}, 1.0, false, {0, 10, 0}, 90.0f},
        {"off the plane: never reached", {3, 0, 1}, 1.0, false, {3, 0, 0}, 0.0f},
    };
    for (const Case& c : table) {
        PlaceDiamondPositions(c.position);
        const engine::Ref<engine::SceneObject> bolt = &Bolt({0, 0, 0});
        const double fired = scene.Time().time;
        RunUntil(scene, fired + c.endsAfter - 0.04);
        EXPECT_TRUE(bolt) << c.what;
        EXPECT_EQ(Drops(), 0u) << c.what;
        RunUntil(scene, fired + c.endsAfter + 0.04);
        EXPECT_FALSE(bolt) << c.what;
        const auto diamonds = scene.FindAll("BlueDiamond(Clone)");
        ASSERT_EQ(diamonds.size(), 1u) << c.what;
        engine::SceneObject& d = *diamonds[0];
        EXPECT_EQ(d.Parent(), c.underDiamondPos ? diamondPos : nullptr) << c.what;
        EXPECT_NEAR(d.Position().x, c.diamondAt.x, 0.2f) << c.what;
        EXPECT_NEAR(d.Position().y, c.diamondAt.y, 0.2f) << c.what;
        EXPECT_NEAR(d.Rotation(), c.rotation, 1e-3f) << c.what;
        // The next row expects exactly one diamond in the scene, so this one has to go first.
        scene.Destroy(&d);
        Frames(1);
    }
}

TEST_F(Bolts, EachOfTheSeventeenPositionsIsDrawnAboutEquallyOften) {
    QuietBattle();
    Frames(2);
    // Fifty units are out of reach in the single frame run below, so every bolt is still alive to
    // be read.
    PlaceDiamondPositions({0, 50, 0});
    std::vector<engine::Ref<engine::SceneObject>> many;
    for (int i = 0; i < 1700; ++i) many.emplace_back(&Bolt({0, 0, 0}));
    Frames(1);
    std::map<int32_t, int> drawn;
    for (const auto& b : many) {
        ASSERT_TRUE(b);
        const auto* s = b->Get<game::BoltSHooter>();
        EXPECT_FALSE(s->CheckingList);
        ++drawn[s->SpawenPoint];
    }
    ASSERT_EQ(drawn.size(), 17u);
    // The map is sorted by key, so 17 different keys running from 1 to 17 mean that no position
    // was missed.
    EXPECT_EQ(drawn.begin()->first, 1);
    EXPECT_EQ(drawn.rbegin()->first, 17);
    // 1700 bolts over 17 positions give 100 each on average, with a standard deviation of about
    // 9.7. The tolerance of 35 is therefore about 3.6 deviations.
    for (const auto& [n, count] : drawn) EXPECT_NEAR(count, 100, 35) << "Pos" << n;
}

TEST_F(Bolts, ABoltWhoseLastEnemyDiesTurnsIntoADiamondASecondLater) {
    QuietBattle();
    PlaceDiamondPositions({0, 40, 0});  // out of reach within the deadlines
    struct Case {
        double enemyGoneAfter;
        double endsAfter;
        bool diamond;
    };
    // With the enemy gone at 0.2, the diamond comes a second and a frame later, at about 1.217.
    // With the enemy gone at 1.0, that second would end at 2.0, so the deadline of 1.5 comes first
    // and no diamond is left.
    const Case table[] = {{0.2, 1.2 + 1.0 / 60.0, true}, {1.0, 1.5, false}};
    for (const Case& c : table) {
        engine::SceneObject& e = Zombie({0, -100, 0});
        Frames(2);
        e.Get<game::EnemyManager>()->SetEnabled(false);
        const engine::Ref<engine::SceneObject> bolt = &Bolt({0, 0, 0});
        const double fired = scene.Time().time;
        RunUntil(scene, fired + c.enemyGoneAfter);
        scene.Destroy(&e);
        RunUntil(scene, fired + c.endsAfter - 0.05);
        EXPECT_TRUE(bolt) << c.enemyGoneAfter;
        RunUntil(scene, fired + c.endsAfter + 0.05);
        EXPECT_FALSE(bolt) << c.enemyGoneAfter;
        EXPECT_EQ(ClonesOf("BlueDiamond"), c.diamond ? 1u : 0u) << c.enemyGoneAfter;
        for (engine::SceneObject* d : scene.FindAll("BlueDiamond(Clone)")) scene.Destroy(d);
        Frames(1);
    }
}

TEST_F(Bolts, ClearingTheBattleRemovesEveryBoltInFlightWithinAFrame) {
    QuietBattle();
    PlaceDiamondPositions({0, -40, 0});
    engine::SceneObject& e = Zombie({0, 50, 0});
    Frames(2);
    e.Get<game::EnemyManager>()->SetEnabled(false);
    const engine::Ref<engine::SceneObject> homing = &Bolt({0, 0, 0});
    Frames(1);
    scene.Destroy(&e);
    Frames(2);  // the hub sees the map empty
    const engine::Ref<engine::SceneObject> flying = &Bolt({1, 0, 0});
    Frames(1);
    // Both must still be flying here, or their absence after the flag is raised would prove
    // nothing.
    ASSERT_TRUE(homing);
    ASSERT_TRUE(flying);
    EXPECT_FALSE(flying->Get<game::BoltSHooter>()->EnemyDispo);
    flow->DestroyEnemys = true;
    Frames(1);
    EXPECT_FALSE(homing);
    EXPECT_FALSE(flying);
    // Waits past the one-second mark at which a bolt without enemies turns into a diamond, so a
    // late drop from a removed bolt would show up.
    Seconds(1.5);
    EXPECT_EQ(Drops(), 0u);
}

}  // namespace
