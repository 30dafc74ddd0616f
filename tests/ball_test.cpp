// The football and its kick zones: the bounce that keeps the speed and
// mirrors the direction about the contact normal, the small push that turns
// with the ball, a kill on the way through an enemy, and the zones' kicks of
// 500 along their own axes, once per entry and only for the ball.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/enemies_fixture.h"
#include "weapons/add_ball_force.h"
#include "weapons/ball_manager.h"

namespace {

constexpr double kStep = 0.02;  // one physics step a frame

// Notes the ball's velocity right after each of its collision entries (it is
// added after ballManager, so it hears of a hit after the bounce).
class HitLog : public engine::Component {
    HF_COMPONENT(HitLog)
public:
    std::vector<engine::Vec2> after;

protected:
    void OnCollisionEnter(const engine::Contact&) override {
        after.push_back(Get<engine::RigidBody>()->Velocity());
    }
};

// Builds the ball the way the game does, in any scene with a physics world.
engine::SceneObject& MakeBall(engine::Scene& scene, engine::Vec3 at, engine::Vec2 velocity,
                              bool push = true) {
    engine::SceneObject& ball = scene.Create("Football");
    ball.SetTag("ball");
    ball.SetPosition(at);
    auto& body = ball.Add<engine::RigidBody>();
    body.SetGravityScale(0.0f);
    body.SetFreezeRotation(true);
    body.SetMass(1.0f);
    body.SetVelocity(velocity);
    ball.Add<engine::CircleCollider>().SetRadius(0.3f);
    ball.Add<game::ballManager>().CheckPos = push;
    ball.Add<HitLog>();
    return ball;
}

class Football : public ::testing::Test {
protected:
    void SetUp() override { keptSystems.push_back(scene.AddSystem(physics)); }
    void TearDown() override {
        scene.Clear();
        scene.RemoveSystem(physics);
    }
    engine::SceneObject& Ball(engine::Vec3 at, engine::Vec2 velocity, bool push = true) {
        return MakeBall(scene, at, velocity, push);
    }
    engine::SceneObject& Wall(engine::Vec3 at, engine::Vec2 size) {
        engine::SceneObject& wall = scene.Create("Wall");
        wall.SetPosition(at);
        wall.Add<engine::BoxCollider>().SetSize(size);
        return wall;
    }
    engine::SceneObject& Zone(float rotation, bool left, bool right, bool up, bool down,
                              engine::SceneObject& ball) {
        engine::SceneObject& zone = scene.Create("Kick");
        zone.SetRotation(rotation);
        auto& kick = zone.Add<game::AddBallForce>();
        kick.Ball = &ball;
        kick.Left = left;
        kick.Right = right;
        kick.Up = up;
        kick.Down = down;
        auto& box = zone.Add<engine::BoxCollider>();
        box.SetTrigger(true);
        box.SetSize({4.0f, 4.0f});
        return zone;
    }
    void Steps(int n) { test::RunFrames(scene, n, kStep); }

    engine::PhysicsWorld physics{{0.0f, 0.0f}};
    engine::Scene scene;
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

using FootballInBattle = test::EnemiesFixture;

TEST(BallBounce, KeepsTheSpeedAndMirrorsTheDirectionAboutTheNormal) {
    struct Case {
        const char* what;
        engine::Vec3 velocity;
        engine::Vec2 normal;
        engine::Vec2 expected;
    };
    const float s = std::sqrt(0.5f);
    const Case table[] = {
        {"head on at 4", {4, 0, 0}, {-1, 0}, {-4, 0}},
        {"head on, normal the other way", {4, 0, 0}, {1, 0}, {-4, 0}},
        {"glancing off a floor", {3, -4, 0}, {0, 1}, {3, 4}},
        {"along the surface", {0, 2, 0}, {1, 0}, {0, 2}},
        {"diagonal wall", {5, 0, 0}, {-s, s}, {0, 5}},
        {"speed at the threshold stops", {0.00001f, 0, 0}, {-1, 0}, {0, 0}},
        {"at rest stays at rest", {0, 0, 0}, {0, 1}, {0, 0}},
        {"z is not part of the speed", {0, 3, 7}, {0, -1}, {0, -3}},
    };
    for (const Case& c : table) {
        const engine::Vec2 out = game::ballManager::Bounce(c.velocity, c.normal);
        EXPECT_NEAR(out.x, c.expected.x, 1e-5f) << c.what;
        EXPECT_NEAR(out.y, c.expected.y, 1e-5f) << c.what;
    }
    // Just above the threshold the ball keeps its (tiny) speed.
    EXPECT_NEAR(game::ballManager::Bounce({0.00002f, 0, 0}, {-1, 0}).x, -0.00002f, 1e-9f);
}

TEST_F(Football, LeavesWhatItHitsAtTheSpeedItCameWith) {
    struct Case {
        const char* what;
        engine::Vec2 velocity;
        engine::Vec3 wallAt;
        engine::Vec2 wallSize;
        engine::Vec2 expected;
    };
    const Case table[] = {
        {"head on into a wall", {4, 0}, {2, 0, 0}, {1, 6}, {-4, 0}},
        {"glancing off a floor", {3, -4}, {0, -1.5f, 0}, {30, 1}, {3, 4}},
        {"up into a ceiling", {0, 6}, {0, 2, 0}, {30, 1}, {0, -6}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        engine::SceneObject& wall = Wall(c.wallAt, c.wallSize);
        engine::SceneObject& ball = Ball({0, 0, 0}, c.velocity, false);
        Steps(60);
        const auto& after = ball.Get<HitLog>()->after;
        ASSERT_EQ(after.size(), 1u);
        EXPECT_NEAR(after[0].x, c.expected.x, 1e-4f);
        EXPECT_NEAR(after[0].y, c.expected.y, 1e-4f);
        // Nothing slows it down afterwards.
        const engine::Vec2 now = ball.Get<engine::RigidBody>()->Velocity();
        EXPECT_NEAR(now.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(now.y, c.expected.y, 1e-4f);
        scene.Destroy(&ball);
        scene.Destroy(&wall);
        Steps(1);
    }
}

TEST_F(Football, ABallAtRestThatIsHitStops) {
    engine::SceneObject& ball = Ball({0, 0, 0}, {0, 0}, false);
    engine::SceneObject& crate = scene.Create("Crate");
    crate.SetPosition({2, 0, 0});
    auto& body = crate.Add<engine::RigidBody>();
    body.SetGravityScale(0.0f);
    body.SetVelocity({-3, 0});
    crate.Add<engine::BoxCollider>().SetSize({0.5f, 0.5f});
    Steps(60);
    const auto& after = ball.Get<HitLog>()->after;
    ASSERT_GE(after.size(), 1u);
    EXPECT_EQ(after[0].x, 0.0f);
    EXPECT_EQ(after[0].y, 0.0f);
}

TEST_F(Football, APushOfTwoAlongItsRightAxisTurningFiveDegreesAFrame) {
    engine::SceneObject& ball = Ball({0, 0, 0}, {0, 0});
    auto* rb = ball.Get<engine::RigidBody>();
    auto* manager = ball.Get<game::ballManager>();
    // Each frame's push acts in the next physics step: 2 x 0.02 s on a mass of 1.
    engine::Vec2 expected;
    for (int frame = 1; frame <= 40; ++frame) {
        Steps(1);
        if (frame >= 2) expected += engine::Rotate({2.0f * float(kStep), 0.0f}, 5.0f * float(frame - 2));
        ASSERT_EQ(manager->rb.Get(), rb);
        EXPECT_NEAR(rb->Velocity().x, expected.x, 1e-5f) << frame;
        EXPECT_NEAR(rb->Velocity().y, expected.y, 1e-5f) << frame;
        EXPECT_EQ(manager->LastVeclocity.x, rb->Velocity().x);
        EXPECT_EQ(manager->LastVeclocity.y, rb->Velocity().y);
        EXPECT_EQ(manager->LastVeclocity.z, 0.0f);
        const float turned = std::remainder(ball.Rotation() - 5.0f * float(frame), 360.0f);
        EXPECT_NEAR(turned, 0.0f, 1e-3f) << frame;
    }
}

TEST_F(FootballInBattle, KillsAnEnemyOnTheWayThroughWithoutBouncing) {
    QuietBattle();
    engine::SceneObject& enemy = Zombie({2, 5, 0});
    Frames(1);
    enemy.Get<game::EnemyManager>()->SetEnabled(false);  // it stands still, and still dies of a touch
    const engine::Ref<engine::SceneObject> enemyRef = &enemy;
    engine::SceneObject& ball = MakeBall(scene, {-1, 5, 0}, {4, 0}, false);
    Seconds(0.9);  // touched after 0.6 s, gone half a second later
    ASSERT_TRUE(enemyRef);
    EXPECT_TRUE(enemy.Get<game::EnemyManager>()->Dead());
    EXPECT_EQ(hub->CurrentKilled, 1);
    EXPECT_TRUE(ball.Get<HitLog>()->after.empty());
    EXPECT_NEAR(ball.Get<engine::RigidBody>()->Velocity().x, 4.0f, 1e-4f);
    EXPECT_GT(ball.Position().x, 2.5f);  // through it
    Seconds(0.3);
    EXPECT_FALSE(enemyRef);
}

TEST_F(Football, KickZonesKickOncePerEntryAlongTheirOwnAxes) {
    struct Case {
        const char* what;
        float rotation;
        bool left, right, up, down;
        const char* tag;        // of the object that enters
        engine::Vec2 expected;  // 500 for 0.02 s on a mass of 1
    };
    const Case table[] = {
        {"left", 0, true, false, false, false, "ball", {-10, 0}},
        {"right", 0, false, true, false, false, "ball", {10, 0}},
        {"up", 0, false, false, true, false, "ball", {0, 10}},
        {"down", 0, false, false, false, true, "ball", {0, -10}},
        {"left and up add up", 0, true, false, true, false, "ball", {-10, 10}},
        {"left and right cancel", 0, true, true, false, false, "ball", {0, 0}},
        {"right of a zone turned 90", 90, false, true, false, false, "ball", {0, 10}},
        {"down of a zone turned 90", 90, false, false, false, true, "ball", {10, 0}},
        {"not the ball", 0, true, false, true, false, "Bolt", {0, 0}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        engine::SceneObject& ball = Ball({0, 0, 0}, {0, 0}, false);
        ball.SetTag(c.tag);
        engine::SceneObject& zone = Zone(c.rotation, c.left, c.right, c.up, c.down, ball);
        Steps(2);  // entry in the first step, the kick acts in the second
        const engine::Vec2 kicked = ball.Get<engine::RigidBody>()->Velocity();
        EXPECT_NEAR(kicked.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(kicked.y, c.expected.y, 1e-3f);
        Steps(5);  // still inside: no second kick
        EXPECT_NEAR(ball.Get<engine::RigidBody>()->Velocity().x, c.expected.x, 1e-3f);
        EXPECT_NEAR(ball.Get<engine::RigidBody>()->Velocity().y, c.expected.y, 1e-3f);
        scene.Destroy(&ball);
        scene.Destroy(&zone);
        Steps(1);
    }
}

TEST_F(Football, EveryNewEntryKicksAgain) {
    // A ball that crosses a zone leaves it and comes back: one kick each time in.
    engine::SceneObject& ball = Ball({0, 0, 0}, {0, 0}, false);
    Zone(0, false, true, false, false, ball);  // kicks to +x
    Wall({3.5f, 0, 0}, {1, 10});               // sends it back in
    std::vector<float> speeds;
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        speeds.push_back(ball.Get<engine::RigidBody>()->Velocity().x);
    }
    // Out at 10, back at -10 off the wall, and the kick on the way back in
    // (+10 again) leaves it at rest.
    EXPECT_NEAR(speeds[1], 10.0f, 1e-3f);
    EXPECT_NEAR(speeds.back(), 0.0f, 1e-3f);
    EXPECT_EQ(ball.Get<HitLog>()->after.size(), 1u);
}

}  // namespace
