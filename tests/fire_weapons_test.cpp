// The fire launchers, their two projectiles, the protector and the spinner
// blades with their carrier, each in a small scene built in code and run at
// fixed frame times: throwing and spawning rhythms, the flight and the burst,
// the fading blades, and that every weapon works again after being switched
// off and on (as when a later battle offers it again).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/render/animator.h"
#include "platform/render/assets.h"
#include "support/probe.h"
#include "weapons/protected_green.h"
#include "weapons/ranshone.h"
#include "weapons/ranshone_manager.h"
#include "weapons/rany_route.h"
#include "weapons/spiner_manager.h"
#include "weapons/spinner_gun.h"

namespace {

// Frame length of most scenes here. A wait can only end on a frame, so the timing checks below
// allow about one of these as slack.
constexpr double kDt = 1.0 / 60.0;

// Common ground for the weapon scenes: a scene with sound and physics attached, plus helpers to
// make objects and step time. Nothing moves unless a test runs a frame, so a test can look at the
// state between two frames.
class FireWeapons : public ::testing::Test {
protected:
    void SetUp() override {
        keptSystems.push_back(scene.AddSystem(audio));
        keptSystems.push_back(scene.AddSystem(physics));
    }
    // The objects go first, while both systems are still attached, so components that use sound or
    // physics can leave them in order. Only then are the systems taken out, in the reverse of the
    // order they were added.
    void TearDown() override {
        scene.Clear();
        scene.RemoveSystem(physics);
        scene.RemoveSystem(audio);
    }

    engine::SceneObject& Obj(const std::string& name, engine::SceneObject* parent = nullptr) {
        return scene.Create(name, parent);
    }
    // Makes a named object with a clip ready to play but not playing, so a later IsPlaying() means
    // that a projectile started it.
    engine::AudioSource& Speaker(const std::string& name) {
        auto& source = Obj(name).Add<engine::AudioSource>();
        source.clip = assets.GetClip("fire_burst");
        return source;
    }
    void Frame() { scene.RunFrame(kDt); }
    // Scene time in seconds at the end of the last frame run, not wall-clock time.
    double Now() const { return scene.Time().time; }

    engine::Assets assets{HF_SOURCE_DIR "/content"};
    engine::Audio audio{false};
    engine::PhysicsWorld physics{{0.0f, 0.0f}};
    engine::Scene scene;
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

// ---------------------------------------------------------------- launcher

class Launcher : public FireWeapons {
protected:
    void SetUp() override {
        FireWeapons::SetUp();
        shot = &scene.CreateTemplate("Shot");
        weapon = &Obj("Launcher");
        // Kept inactive until a test switches it on: the manager is added and its three fields are
        // filled first, and each test chooses the moment its waits begin.
        weapon->SetActive(false);
        from = &Obj("From", weapon);
        // Offset, position and heading are all non-zero, so a shot placed at the launcher's own
        // origin would be noticed. Turned by 40 degrees, (0.5, 0.4) becomes about (0.13, 0.63),
        // which puts the launch point near (3.13, -1.37).
        from->SetLocalPosition({0.5f, 0.4f, 0.0f});
        weapon->SetPosition({3.0f, -2.0f, 0.0f});
        weapon->SetRotation(40.0f);
        shots = &Obj("Shots");
        auto& manager = weapon->Add<game::RanshoneManager>();
        manager.RanshonePerf = shot;
        manager.LocalisationFrom = from;
        manager.LocalisationRansh = shots;
    }

    // Runs `seconds` and returns the time of every frame that threw, once per throw.
    std::vector<double> Throws(double seconds) {
        std::vector<double> at;
        const double until = Now() + seconds;
        // The tiny margin keeps rounding in the summed frame times from adding one frame too many
        // at the end.
        while (Now() + 1e-9 < until) {
            // A throw is seen as growth of the container. That works because the shot template has
            // no components, so no shot removes itself and lowers the count.
            const size_t before = shots->ChildCount();
            Frame();
            for (size_t n = before; n < shots->ChildCount(); ++n) at.push_back(Now());
        }
        return at;
    }

    engine::SceneObject* shot = nullptr;
    engine::SceneObject* weapon = nullptr;
    engine::SceneObject* from = nullptr;
    engine::SceneObject* shots = nullptr;
};

TEST_F(Launcher, ThrowsFourInFourFramesTwoSecondsInAndAgainEverySevenSeconds) {
    Frame();
    weapon->SetActive(true);
    // The wait counts from the launcher's first frame, which ends one frame time after now.
    const double start = Now() + kDt;  // the launcher's first frame
    // Long enough for three groups and too short for a fourth: they begin at about 2.0, 9.05 and
    // 16.1 seconds, since each group spans three frame gaps before the 7 second pause starts.
    const std::vector<double> at = Throws(16.5);
    ASSERT_EQ(at.size(), 12u);
    for (int group = 0; group < 3; ++group) {
        const double first = at[group * 4];
        for (int n = 1; n < 4; ++n)
            EXPECT_NEAR(at[group * 4 + n] - first, n * kDt, 1e-6) << group << "/" << n;
    }
    EXPECT_NEAR(at[0] - start, 2.0, kDt);
    // Together with the line above: the wait may end up to a frame late but never early.
    EXPECT_GE(at[0] - start, 2.0 - 1e-6);
    // Seven seconds after the group's last frame end.
    EXPECT_NEAR(at[4] - at[3], 7.0, kDt);
    EXPECT_NEAR(at[8] - at[7], 7.0, kDt);
    // From first throw to first throw is the pause plus the group's own three frame gaps, 7.05
    // seconds, which shows that the pause follows the last throw and not the first.
    EXPECT_GE(at[4] - at[0], 7.0 + 3 * kDt - 1e-6);
}

TEST_F(Launcher, EachProjectileLeavesFromTheLaunchPointWithItsHeadingUnderTheContainer) {
    weapon->SetActive(true);
    // Covers the first group, done by about 2.1 seconds, and ends long before the second.
    Throws(2.2);
    ASSERT_EQ(shots->ChildCount(), 4u);
    for (size_t n = 0; n < 4; ++n) {
        const engine::SceneObject& s = *shots->Child(n);
        EXPECT_EQ(s.Name(), "Shot(Clone)");
        EXPECT_NEAR(s.Position().x, from->Position().x, 1e-5f);
        EXPECT_NEAR(s.Position().y, from->Position().y, 1e-5f);
        EXPECT_NEAR(s.Rotation(), 40.0f, 1e-4f);
    }
}

TEST_F(Launcher, SwitchedOffItStopsAndSwitchedOnAgainItThrowsOnTheSameRhythm) {
    weapon->SetActive(true);
    EXPECT_EQ(Throws(2.5).size(), 4u);
    weapon->SetActive(false);
    // Ten seconds would have held the next group, due about 7 seconds after the first, had the
    // loop gone on.
    EXPECT_TRUE(Throws(10.0).empty());

    const double on = Now();
    weapon->SetActive(true);
    const std::vector<double> at = Throws(9.5);
    ASSERT_EQ(at.size(), 8u);
    // Measured from the switch and not from the first frame after it, hence half a frame more
    // slack than in the rhythm test.
    EXPECT_NEAR(at[0] - on, 2.0, 1.5 * kDt);
    EXPECT_GE(at[0] - on, 2.0 - 1e-6);
    EXPECT_NEAR(at[3] - at[0], 3 * kDt, 1e-6);
    EXPECT_NEAR(at[4] - at[3], 7.0, kDt);

    // Only the component switched off and on: one loop goes on, not two.
    auto* manager = weapon->Get<game::RanshoneManager>();
    manager->SetEnabled(false);
    manager->SetEnabled(true);
    // The next group falls about 16.1 seconds after the switch-on, inside this stretch from 9.5 to
    // 16.6. A second loop started by enabling would throw four more after its own 2 seconds and
    // make it eight.
    EXPECT_EQ(Throws(7.1).size(), 4u);
}

// ---------------------------------------------------------------- projectiles

struct Flight {
    const char* what;
    // Puts the projectile's component on a template, with `fire` to leave.
    std::function<void(engine::SceneObject& shot, engine::SceneObject& fire)> make;
    const char* speaker;      // the object whose audio source plays on arrival
    bool underFireContainer;  // where the fire goes
};

// Both projectiles must fly alike, so each test runs over this table; they differ in the speaker
// they play and in the parent of the fire they leave.
const Flight kFlights[] = {
    {"fire cup",
     [](engine::SceneObject& shot, engine::SceneObject& fire) { shot.Add<game::ranshone>().Fire = &fire; },
     "Ransha", false},
    {"fire gase",
     [](engine::SceneObject& shot, engine::SceneObject& fire) { shot.Add<game::RanyRoute>().Fire = &fire; },
     "GaseBloomb", true},
};

class Projectiles : public FireWeapons {
protected:
    void SetUp() override {
        FireWeapons::SetUp();
        // Only the fire is handed to a projectile. The target, the container and the speakers are
        // not, so these names matter and the objects must exist before a throw.
        target = &Obj("PointFollowF");
        container = &Obj("FireContainer");
        // Away from the origin, so a fire given its place in the container's space would land at
        // (5, 1) instead of (6, 0).
        container->SetPosition({-1.0f, 1.0f, 0.0f});
        // Both speakers exist in every case, so a projectile that plays the wrong one is caught.
        speakers.push_back(&Speaker("Ransha"));
        speakers.push_back(&Speaker("GaseBloomb"));
        fire = &scene.CreateTemplate("Fire");
        fire->SetLocalRotation(30.0f);
    }

    // Builds a new template for each call and returns its clone, which has not run a frame yet and
    // so has not looked at the target.
    engine::SceneObject& Throw(const Flight& f, engine::Vec3 at) {
        engine::SceneObject& shot = scene.CreateTemplate(std::string("Shot ") + f.what);
        f.make(shot, *fire);
        return scene.Clone(shot, at, 0.0f);
    }
    engine::AudioSource& SpeakerOf(const Flight& f) {
        return *scene.Find(f.speaker)->Get<engine::AudioSource>();
    }

    engine::SceneObject* target = nullptr;
    engine::SceneObject* container = nullptr;
    engine::SceneObject* fire = nullptr;
    std::vector<engine::AudioSource*> speakers;
};

TEST_F(Projectiles, SixUnitsFromTheTargetItArrivesAfterTwoSecondsAndBurstsOnce) {
    for (const Flight& f : kFlights) {
        SCOPED_TRACE(f.what);
        target->SetPosition({6.0f, 0.0f, 0.0f});
        // The projectile destroys itself on arrival. A Ref then tests false, where a plain pointer
        // would be left dangling.
        const engine::Ref<engine::SceneObject> shot = &Throw(f, {0.0f, 0.0f, 0.0f});
        Frame();
        // The target is fixed on the first frame: moving the point later changes nothing.
        target->SetPosition({-20.0f, 5.0f, 0.0f});
        // Starts at one because the frame that fixed the target is already part of the flight.
        int frames = 1;
        // The limit of 200 ends the loop for a projectile that never lands; the assertion after it
        // then fails instead of the test hanging.
        while (shot && frames < 200) {
            EXPECT_TRUE(scene.FindAll("Fire(Clone)").empty());
            EXPECT_FALSE(SpeakerOf(f).IsPlaying());
            Frame();
            ++frames;
        }
        ASSERT_FALSE(shot);
        // 6 units at 3 units a second: 120 frames of 1/60 s, landing in the last.
        EXPECT_EQ(frames, 120);
        const std::vector<engine::SceneObject*> fires = scene.FindAll("Fire(Clone)");
        ASSERT_EQ(fires.size(), 1u);
        engine::SceneObject& left = *fires.front();
        EXPECT_NEAR(left.Position().x, 6.0f, 1e-5f);
        EXPECT_NEAR(left.Position().y, 0.0f, 1e-5f);
        EXPECT_NEAR(left.Rotation(), 30.0f, 1e-4f);  // the fire's own, not the spinning projectile's
        EXPECT_EQ(left.Parent(), f.underFireContainer ? container : nullptr);
        EXPECT_TRUE(SpeakerOf(f).IsPlaying());
        for (engine::AudioSource* s : speakers)
            if (s != &SpeakerOf(f)) {
                EXPECT_FALSE(s->IsPlaying());
            }

        // The scene is shared by both cases, so the fire and the sounds are cleared here;
        // otherwise the next projectile would seem to have burst before it arrived. The extra
        // frame lets the destruction take effect.
        scene.Destroy(&left);
        for (engine::AudioSource* s : speakers) s->Stop();
        Frame();
    }
}

TEST_F(Projectiles, SpinThreeDegreesAFrameAndFlyAtThreeUnitsASecondAtZZero) {
    for (const Flight& f : kFlights) {
        SCOPED_TRACE(f.what);
        // Nine units off, while 30 frames cover only 1.5, so the projectile is still flying at the
        // last check.
        target->SetPosition({0.0f, 9.0f, 0.0f});
        // Thrown at a depth of 0.4 to show that the very first frame already puts it at zero.
        engine::SceneObject& shot = Throw(f, {0.0f, 0.0f, 0.4f});
        for (int n = 1; n <= 30; ++n) {
            Frame();
            EXPECT_NEAR(shot.Rotation(), 3.0f * n, 1e-3f);
            EXPECT_NEAR(shot.Position().y, 3.0f * n * kDt, 1e-4f);
            EXPECT_EQ(shot.Position().z, 0.0f);
        }
        scene.Destroy(&shot);
        Frame();
    }
}

TEST_F(Projectiles, ATargetOffThePlaneIsReachedButNeverBurstsOn) {
    for (const Flight& f : kFlights) {
        SCOPED_TRACE(f.what);
        // The projectile stays at depth 0 and the target lies at depth 2, so the distance between
        // them never falls below 2 even when x and y match.
        target->SetPosition({1.5f, 0.0f, 2.0f});
        const engine::Ref<engine::SceneObject> shot = &Throw(f, {0.0f, 0.0f, 0.0f});
        // The 1.5 units take half a second; the rest of the time gives a wrong burst every chance
        // to happen.
        test::RunSeconds(scene, 4.0, kDt);
        ASSERT_TRUE(shot);
        EXPECT_NEAR(shot->Position().x, 1.5f, 1e-6f);
        EXPECT_EQ(shot->Position().z, 0.0f);
        EXPECT_TRUE(scene.FindAll("Fire(Clone)").empty());
        EXPECT_FALSE(SpeakerOf(f).IsPlaying());
        scene.Destroy(shot.Get());
        Frame();
    }
}

// ---------------------------------------------------------------- protector

class Protector : public FireWeapons {
protected:
    void SetUp() override {
        FireWeapons::SetUp();
        piece = &scene.CreateTemplate("Piece");
        weapon = &Obj("Protector");
        weapon->SetActive(false);
        weapon->SetPosition({2.0f, 3.0f, 0.0f});
        weapon->SetRotation(15.0f);
        // No offset of its own, so pieces made here should take the protector's place and heading.
        points = &Obj("Points", weapon);
        auto& protector = weapon->Add<game::ProtectedGreen>();
        protector.Rotatore = piece;
        protector.Points = points;
    }
    // Same method as the launcher's Throws: new children of the container are counted frame by
    // frame, which relies on pieces never being removed.
    std::vector<double> Spawns(double seconds) {
        std::vector<double> at;
        const double until = Now() + seconds;
        while (Now() + 1e-9 < until) {
            const size_t before = points->ChildCount();
            Frame();
            for (size_t n = before; n < points->ChildCount(); ++n) at.push_back(Now());
        }
        return at;
    }

    engine::SceneObject* piece = nullptr;
    engine::SceneObject* weapon = nullptr;
    engine::SceneObject* points = nullptr;
};

TEST_F(Protector, AddsAPieceEveryFourTenthsOfASecondAtItsPlaceAndKeepsThemAll) {
    weapon->SetActive(true);
    const double start = Now() + kDt;
    const std::vector<double> at = Spawns(2.0 + 1.5 * kDt);
    ASSERT_EQ(at.size(), 5u);
    for (size_t n = 0; n < at.size(); ++n) {
        // Each wait may end up to a frame late and the lateness adds up, so the slack grows with
        // the piece: one frame for the first, five for the fifth.
        EXPECT_NEAR(at[n] - start, 0.4 * static_cast<double>(n + 1), (n + 1) * kDt) << n;
        const engine::SceneObject& p = *points->Child(n);
        EXPECT_EQ(p.Name(), "Piece(Clone)");
        EXPECT_NEAR(p.Position().x, 2.0f, 1e-5f);
        EXPECT_NEAR(p.Position().y, 3.0f, 1e-5f);
        EXPECT_NEAR(p.Rotation(), 15.0f, 1e-4f);
    }
    Spawns(4.0);
    EXPECT_EQ(points->ChildCount(), 15u);  // ten more, none removed
}

TEST_F(Protector, SwitchedOffItStopsAndSwitchedOnAgainItSpawnsAgain) {
    weapon->SetActive(true);
    // Pieces come at about 0.4 and 0.8 seconds; the third would need 1.2.
    EXPECT_EQ(Spawns(1.0).size(), 2u);
    weapon->SetActive(false);
    EXPECT_TRUE(Spawns(3.0).empty());
    weapon->SetActive(true);
    const std::vector<double> at = Spawns(2.0 + 0.5 * kDt);
    EXPECT_EQ(at.size(), 5u);
    auto* protector = weapon->Get<game::ProtectedGreen>();
    protector->SetEnabled(false);
    protector->SetEnabled(true);
    // Two loops side by side would give about ten pieces in these 2 seconds.
    EXPECT_EQ(Spawns(2.0).size(), 5u);  // still one loop
}

// ---------------------------------------------------------------- spinner

class Spinner : public FireWeapons {
protected:
    void SetUp() override {
        FireWeapons::SetUp();
        carrier = &Obj("Carrier");
        // The blade is a child, so it stays inactive too, and both start together when a test
        // switches the carrier on.
        carrier->SetActive(false);
        carrier->Add<game::SpinnerGun>();
        blade = &Obj("Blade", carrier);
        // Two units out, so that the carrier's turning shows in the blade's position.
        blade->SetLocalPosition({2.0f, 0.0f, 0.0f});
        auto& animator = blade->Add<engine::Animator>();
        animator.AddState("FadeIn", {}, 10.0f, false);
        animator.AddState("FadeOut", {}, 10.0f, false);
        animator.initialState = "FadeIn";
        collider = &blade->Add<engine::CircleCollider>();
        collider->SetTrigger(true);
        blade->Add<game::SpinerManager>();
    }
    engine::Animator& Anim() { return *blade->Get<engine::Animator>(); }

    engine::SceneObject* carrier = nullptr;
    engine::SceneObject* blade = nullptr;
    engine::CircleCollider* collider = nullptr;
};

TEST_F(Spinner, ABladeCannotBeTouchedFromFiveToSixPointOneSecondsAndSoOn) {
    carrier->SetActive(true);
    const double start = Now() + kDt;  // the blade's first frame
    struct Window {
        double from, to;
    };
    // Touchable for 5 seconds, then faded for 1.1, so a cycle lasts 6.1: 5.0 + 6.1 = 11.1 and 11.1
    // + 6.1 = 17.2 start the later fades.
    const Window faded[] = {{5.0, 6.1}, {11.1, 12.2}, {17.2, 18.3}};
    int frames = 0;
    while (Now() - start < 19.0) {
        Frame();
        ++frames;
        // The blade's own spin is read relative to the carrier, which turns as well. The angle is
        // expected to run on without wrapping: -500 after 100 frames.
        EXPECT_NEAR(blade->LocalRotation(), -5.0f * static_cast<float>(frames), 1e-2f);
        const double t = Now() - start;
        bool inside = false, nearEdge = false;
        for (const Window& w : faded) {
            inside |= t >= w.from && t < w.to;
            // The switch comes in the frame that passes the deadline.
            nearEdge |= std::abs(t - w.from) < 1.5 * kDt || std::abs(t - w.to) < 1.5 * kDt;
        }
        // Within a frame and a half of a switch either state is accepted, so only the clear
        // stretches are checked.
        if (nearEdge) continue;
        EXPECT_EQ(collider->Enabled(), !inside) << t;
        EXPECT_EQ(Anim().CurrentState(), inside ? "FadeOut" : "FadeIn") << t;
    }
}

TEST_F(Spinner, TheCarrierTurnsFivePointTwoDegreesClockwiseEachPhysicsStep) {
    carrier->SetActive(true);
    test::RunFrames(scene, 1, 0.02);  // its first step comes after its first frame
    EXPECT_EQ(carrier->Rotation(), 0.0f);
    test::RunFrames(scene, 50, 0.02);  // one step a frame
    EXPECT_NEAR(carrier->Rotation(), -5.2f * 50, 1e-2f);
    // The blade is carried round it.
    const float angle = -5.2f * 50 * 3.14159265f / 180.0f;
    // -260 degrees points the same way as 100, so the blade should be near (-0.35, 1.97). Its own
    // spin does not move its centre.
    EXPECT_NEAR(blade->Position().x, 2.0f * std::cos(angle), 1e-3f);
    EXPECT_NEAR(blade->Position().y, 2.0f * std::sin(angle), 1e-3f);
    // A rate per step, not per frame: two steps in a frame of 0.04 s.
    test::RunFrames(scene, 10, 0.04);
    // Ten frames of two steps add 20 to the 50 before: 70 steps, or -364 degrees.
    EXPECT_NEAR(carrier->Rotation(), -5.2f * 70, 1e-2f);
}

TEST_F(Spinner, SwitchedOffWhileFadedItComesBackTouchableAndFadesAgainOnTime) {
    carrier->SetActive(true);
    // 5.5 seconds lies inside the first fade, which runs from 5.0 to 6.1.
    test::RunSeconds(scene, 5.5, kDt);
    ASSERT_FALSE(collider->Enabled());
    ASSERT_EQ(Anim().CurrentState(), "FadeOut");
    carrier->SetActive(false);
    test::RunSeconds(scene, 3.0, kDt);
    EXPECT_FALSE(collider->Enabled());  // nothing runs while it is away

    const double on = Now();
    carrier->SetActive(true);
    // Checked before any frame runs, so switching on must itself restore the collider and the
    // animation, without waiting for the loop.
    EXPECT_TRUE(collider->Enabled());
    EXPECT_EQ(Anim().CurrentState(), "FadeIn");
    // The full 5 seconds start over. Anything left of the interrupted fade would switch the
    // collider too early and stop the test here.
    while (Now() - on < 5.0 - 1.5 * kDt) {
        Frame();
        ASSERT_TRUE(collider->Enabled()) << Now() - on;
    }
    // These three frames step across the deadline, which counts from the first frame after the
    // switch-on.
    test::RunSeconds(scene, 3 * kDt, kDt);
    EXPECT_FALSE(collider->Enabled());
    EXPECT_EQ(Anim().CurrentState(), "FadeOut");
    test::RunSeconds(scene, 1.1, kDt);
    EXPECT_TRUE(collider->Enabled());
    EXPECT_EQ(Anim().CurrentState(), "FadeIn");
}

TEST_F(Spinner, OnlyTheComponentSwitchedOffAndOnKeepsItsOneFadeLoop) {
    carrier->SetActive(true);
    test::RunSeconds(scene, 5.5, kDt);
    ASSERT_FALSE(collider->Enabled());
    auto* manager = blade->Get<game::SpinerManager>();
    manager->SetEnabled(false);
    manager->SetEnabled(true);
    // The running loop keeps the blade faded to the end of its 1.1 seconds.
    EXPECT_FALSE(collider->Enabled());
    // Reaches 6.2 seconds, just past the end of the fade at 6.1, so the loop that was running must
    // still be alive to make the blade touchable.
    test::RunSeconds(scene, 0.7, kDt);
    EXPECT_TRUE(collider->Enabled());
}

}  // namespace
