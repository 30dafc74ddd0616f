// What stands in for the phone's vibration: a hit shakes the camera briefly
// and asks the gamepad for a rumble, and the vibration switch turns it off.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/game_manager.h"
#include "menus/vibration_feedback.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

class Vibration : public ::testing::Test {
protected:
    void SetUp() override {
        keptSystems.push_back(scene.AddSystem(input));
        scene.BeginConstruction();
        hub = &scene.Create("GameManager").Add<game::GameManager>();
        hub->SetEnabled(false);  // holds the health only
        hub->Health = 100.0f;
        camera = &scene.Create("Camera");
        camera->SetPosition({2, 3, -10});
        switchObject = &scene.Create("Vibration");
        feedback = &switchObject->Add<game::VibrationFeedback>();
        feedback->Manager = hub;
        feedback->ShakeView = camera;
        std::vector<engine::SceneObject*> roots(scene.Roots().begin(), scene.Roots().end());
        scene.EndConstruction(roots);
        // One frame at full health before each test, so that the first drop is measured from 100.
        scene.RunFrame(kDt);
    }
    void TearDown() override {
        scene.Clear();
        scene.RemoveSystem(input);
    }
    // Distance from the camera's starting place in x and y only; depth is left out, so a test that
    // cares about z checks it separately.
    float Moved() const {
        const engine::Vec3 p = camera->Position();
        return std::hypot(p.x - 2.0f, p.y - 3.0f);
    }

    engine::Input input;
    engine::Scene scene;
    game::GameManager* hub{};
    engine::SceneObject *camera{}, *switchObject{};
    game::VibrationFeedback* feedback{};
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

TEST_F(Vibration, AHitShakesTheCameraBrieflyAndAsksForOneRumble) {
    hub->Health = 99.5f;
    scene.RunFrame(kDt);
    EXPECT_EQ(input.RumblesAsked(), 1);
    EXPECT_GT(Moved(), 0.0f);
    // A shake of up to the amplitude on both axes at once is at most 1.41 times the amplitude
    // long, hence the factor of 1.5.
    EXPECT_LE(Moved(), game::VibrationFeedback::kAmplitude * 1.5f);
    for (int i = 0; i < 30; ++i) scene.RunFrame(kDt);
    EXPECT_EQ(feedback->Shaking(), 0.0f);
    EXPECT_NEAR(Moved(), 0.0f, 1e-5f) << "the camera is put back where it was";
    EXPECT_EQ(camera->Position().z, -10.0f);
}

// The first hit buzzes at once. The second buzz must not come within the first 30 frames but must
// come by the 40th, which puts the pause between about 0.5 and 0.65 s.
TEST_F(Vibration, AStreamOfHitsIsOneBuzzPerPause) {
    for (int i = 0; i < 30; ++i) {  // half a point a frame for half a second
        hub->Health -= 0.5f;
        scene.RunFrame(kDt);
    }
    EXPECT_EQ(input.RumblesAsked(), 1);
    for (int i = 0; i < 10; ++i) {
        hub->Health -= 0.5f;
        scene.RunFrame(kDt);
    }
    EXPECT_EQ(input.RumblesAsked(), 2);
}

// Only the fall from 100 to 50 may count. Writing 100 over 100 is no change, and going from 50 to
// 100 is a rise.
TEST_F(Vibration, HealingOrAFullHealthResetDoesNotBuzz) {
    hub->Health = 100.0f;
    scene.RunFrame(kDt);
    hub->Health = 50.0f;
    scene.RunFrame(kDt);
    hub->Health = 100.0f;  // a new battle
    scene.RunFrame(kDt);
    EXPECT_EQ(input.RumblesAsked(), 1);
}

TEST_F(Vibration, SwitchedOffNothingShakesOrRumbles) {
    hub->Health = 99.5f;
    scene.RunFrame(kDt);
    ASSERT_GT(Moved(), 0.0f);
    switchObject->SetActive(false);  // mid-shake
    // Checked before another frame runs: switching the object off must itself put the camera back.
    EXPECT_NEAR(Moved(), 0.0f, 1e-5f);
    // A full second of hits outlasts the pause between buzzes, so the count staying at 1 is due to
    // the switch and not to the pause.
    for (int i = 0; i < 60; ++i) {
        hub->Health -= 0.5f;
        scene.RunFrame(kDt);
        EXPECT_NEAR(Moved(), 0.0f, 1e-5f);
    }
    EXPECT_EQ(input.RumblesAsked(), 1);
}

}  // namespace
