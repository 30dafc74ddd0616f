// The needle and brick launchers: their first release one second after they
// are switched on, then one every 11 s (needles) or 6 s (bricks), each clone
// placed under its container at the launcher's pose; switched off they stop,
// switched on again in a later battle they start over on the same timing.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "support/probe.h"
#include "weapons/aigule_manager.h"
#include "weapons/brick.h"

namespace {

constexpr double kDt = 0.02;

struct LauncherCase {
    const char* what;
    double period;
    // Adds the launcher component to `owner`, bound to the template and the container.
    std::function<engine::Component&(engine::SceneObject&, engine::SceneObject&, engine::SceneObject&)> add;
};

const LauncherCase kLaunchers[] = {
    {"needle launcher", 11.0,
     [](engine::SceneObject& owner, engine::SceneObject& shot,
        engine::SceneObject& container) -> engine::Component& {
         auto& launcher = owner.Add<game::AiguleManager>();
         launcher.Aigule = &shot;
         launcher.ContainerAigule = &container;
         return launcher;
     }},
    {"brick launcher", 6.0,
     [](engine::SceneObject& owner, engine::SceneObject& shot,
        engine::SceneObject& container) -> engine::Component& {
         auto& launcher = owner.Add<game::Brick>();
         launcher.Bricking = &shot;
         launcher.LocalisationBrick = &container;
         return launcher;
     }},
};

class Launchers : public ::testing::Test {
protected:
    struct Rig {
        engine::SceneObject* launcher{};
        engine::SceneObject* container{};
        engine::Component* component{};
    };

    Rig Build(const LauncherCase& c) {
        engine::SceneObject& shot = scene.CreateTemplate("Shot");  // inert: clones stay where they are put
        Rig rig;
        rig.container = &scene.Create("Container");
        rig.launcher = &scene.Create("Launcher");
        rig.launcher->SetPosition({2.0f, -3.0f, 0.0f});
        rig.launcher->SetRotation(30.0f);
        rig.launcher->SetActive(false);
        rig.component = &c.add(*rig.launcher, shot, *rig.container);
        return rig;
    }

    // Runs `seconds` of frames and returns the game times at which a clone appeared.
    std::vector<double> Releases(const Rig& rig, double seconds) {
        std::vector<double> at;
        size_t count = rig.container->ChildCount();
        const double until = scene.Time().time + seconds;
        while (scene.Time().time + 1e-9 < until) {
            scene.RunFrame(kDt);
            for (; count < rig.container->ChildCount(); ++count) at.push_back(scene.Time().time);
        }
        return at;
    }

    // Switches the launcher's object on between frames; returns the time of
    // the first frame after it, from which its loop runs.
    double SwitchOn(const Rig& rig) {
        rig.launcher->SetActive(true);
        return scene.Time().time + kDt;
    }

    engine::Scene scene;
};

TEST_F(Launchers, FirstReleaseOneSecondAfterSwitchingOnThenOnePerPeriodUnderTheContainer) {
    for (const LauncherCase& c : kLaunchers) {
        SCOPED_TRACE(c.what);
        scene.Clear();
        const Rig rig = Build(c);
        test::RunFrames(scene, 5, kDt);
        EXPECT_EQ(rig.container->ChildCount(), 0u);  // nothing while switched off

        const double start = SwitchOn(rig);
        const std::vector<double> at = Releases(rig, 1.0 + 2 * c.period + 0.5);
        ASSERT_EQ(at.size(), 3u);
        EXPECT_NEAR(at[0], start + 1.0, 1e-6);
        EXPECT_NEAR(at[1], at[0] + c.period, 1e-6);
        EXPECT_NEAR(at[2], at[1] + c.period, 1e-6);

        for (size_t i = 0; i < rig.container->ChildCount(); ++i) {
            const engine::SceneObject& shot = *rig.container->Child(i);
            EXPECT_EQ(shot.Name(), "Shot(Clone)");
            EXPECT_NEAR(shot.Position().x, 2.0f, 1e-5f);
            EXPECT_NEAR(shot.Position().y, -3.0f, 1e-5f);
            EXPECT_NEAR(shot.Rotation(), 30.0f, 1e-4f);
        }
    }
}

TEST_F(Launchers, SwitchedOffTheyStopAndSwitchedOnAgainTheyStartOverOnTheSameTiming) {
    for (const LauncherCase& c : kLaunchers) {
        SCOPED_TRACE(c.what);
        scene.Clear();
        const Rig rig = Build(c);
        SwitchOn(rig);
        ASSERT_EQ(Releases(rig, 1.5).size(), 1u);

        // The player leaves the battle: the weapon goes off for a while.
        rig.launcher->SetActive(false);
        EXPECT_TRUE(Releases(rig, 3 * c.period).empty());

        // Picked again in a later battle, and switched on twice by two picks.
        const double start = SwitchOn(rig);
        rig.launcher->SetActive(true);
        const std::vector<double> at = Releases(rig, 1.0 + c.period + 0.5);
        ASSERT_EQ(at.size(), 2u);
        EXPECT_NEAR(at[0], start + 1.0, 1e-6);
        EXPECT_NEAR(at[1], at[0] + c.period, 1e-6);
    }
}

TEST_F(Launchers, DisablingOnlyTheComponentNeitherStopsNorDoublesTheLoop) {
    for (const LauncherCase& c : kLaunchers) {
        SCOPED_TRACE(c.what);
        scene.Clear();
        const Rig rig = Build(c);
        SwitchOn(rig);
        const std::vector<double> first = Releases(rig, 1.5);
        ASSERT_EQ(first.size(), 1u);

        rig.component->SetEnabled(false);
        test::RunFrames(scene, 3, kDt);
        rig.component->SetEnabled(true);
        const std::vector<double> at = Releases(rig, 2 * c.period);
        ASSERT_EQ(at.size(), 2u);
        EXPECT_NEAR(at[0], first[0] + c.period, 1e-6);
        EXPECT_NEAR(at[1], first[0] + 2 * c.period, 1e-6);
    }
}

TEST_F(Launchers, ALauncherActiveFromTheStartReleasesOneSecondAfterItsFirstFrame) {
    for (const LauncherCase& c : kLaunchers) {
        SCOPED_TRACE(c.what);
        scene.Clear();
        engine::SceneObject& shot = scene.CreateTemplate("Shot");
        engine::SceneObject& container = scene.Create("Container");
        scene.BeginConstruction();
        engine::SceneObject& launcher = scene.Create("Launcher");
        c.add(launcher, shot, container);
        scene.EndConstruction({&launcher});
        const double firstFrame = scene.Time().time + kDt;
        Rig rig{&launcher, &container, nullptr};
        const std::vector<double> at = Releases(rig, 1.5);
        ASSERT_EQ(at.size(), 1u);
        EXPECT_NEAR(at[0], firstFrame + 1.0, 1e-6);
    }
}

}  // namespace
