// One brick of the wall: pushed once along its own up axis on its first
// frame (a continuous force for one physics step), then coasting, and gone
// three seconds after that first frame.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "support/probe.h"
#include "weapons/brick_manager.h"

namespace {

constexpr double kStep = 0.02;

class Bricks : public ::testing::Test {
protected:
    void SetUp() override {
        keptSystems.push_back(scene.AddSystem(physics));
        brick = &scene.CreateTemplate("WallBrick");
        brick->SetTag("Spiner");
        brick->Add<game::brickManager>();
        auto& body = brick->Add<engine::RigidBody>();
        body.SetGravityScale(0.0f);
        body.SetFreezeRotation(true);
        auto& box = brick->Add<engine::BoxCollider>();
        box.SetTrigger(true);
        box.SetSize({0.8f, 0.38f});
    }
    void TearDown() override {
        scene.Clear();
        scene.RemoveSystem(physics);
    }

    engine::PhysicsWorld physics{{0.0f, 0.0f}};
    engine::Scene scene;
    engine::SceneObject* brick{};
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

TEST_F(Bricks, PushedOnceAlongItsUpAxisThenCoasting) {
    struct Case {
        const char* what;
        float rotation;
        int32_t force;
        float mass;
        engine::Vec2 expected;  // force x 0.02 s / mass, along the brick's up axis
    };
    const Case table[] = {
        {"launched up", 0, 200, 1, {0, 4}},
        {"turned left", 90, 200, 1, {-4, 0}},
        {"turned down, heavier", 180, 300, 2, {0, -3}},
        {"turned right", 270, 220, 1, {4.4f, 0}},
        {"no force, no move", 0, 0, 1, {0, 0}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        brick->Get<game::brickManager>()->ForceAdd = c.force;
        brick->Get<engine::RigidBody>()->SetMass(c.mass);
        engine::SceneObject& b = scene.Clone(*brick, {1, 1, 0}, c.rotation);
        auto* body = b.Get<engine::RigidBody>();
        test::RunFrames(scene, 1, kStep);  // first frame: the push is given
        EXPECT_NEAR(body->Velocity().x, 0.0f, 1e-6f);
        EXPECT_NEAR(body->Velocity().y, 0.0f, 1e-6f);
        test::RunFrames(scene, 1, kStep);  // it acts in the next step
        EXPECT_NEAR(body->Velocity().x, c.expected.x, 1e-4f);
        EXPECT_NEAR(body->Velocity().y, c.expected.y, 1e-4f);
        test::RunFrames(scene, 50, kStep);  // and only once
        EXPECT_NEAR(body->Velocity().x, c.expected.x, 1e-4f);
        EXPECT_NEAR(body->Velocity().y, c.expected.y, 1e-4f);
        EXPECT_NEAR(b.Position().x, 1.0f + c.expected.x * 51 * float(kStep), 1e-3f);
        EXPECT_NEAR(b.Position().y, 1.0f + c.expected.y * 51 * float(kStep), 1e-3f);
        EXPECT_NEAR(std::remainder(b.Rotation() - c.rotation, 360.0f), 0.0f, 1e-3f);
        scene.Destroy(&b);
        test::RunFrames(scene, 1, kStep);
    }
}

TEST_F(Bricks, GoneThreeSecondsAfterItsFirstFrame) {
    brick->Get<game::brickManager>()->ForceAdd = 200;
    const engine::Ref<engine::SceneObject> b = &scene.Clone(*brick, {0, 0, 0}, 0.0f);
    test::RunFrames(scene, 1, kStep);
    const double firstFrame = scene.Time().time;
    while (scene.Time().time + 1e-9 < firstFrame + 3.0 - kStep) {
        test::RunFrames(scene, 1, kStep);
        ASSERT_TRUE(b) << scene.Time().time;
    }
    test::RunFrames(scene, 1, kStep);
    EXPECT_FALSE(b);
}

}  // namespace
