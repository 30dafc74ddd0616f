// The drones and their rockets: the drone's trail and facing, the salvo
// timing of its two loops, a drone picked again after a battle, the rocket's
// launch push, homing, its choice of a place on an empty map, and the one
// explosion every rocket leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "shared/motion.h"
#include "support/drones_fixture.h"

namespace {

using Drones = test::DronesFixture;

constexpr double kFrame = 1.0 / 60.0;

float Distance(engine::Vec3 a, engine::Vec3 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Game times (frame starts) of the frames in which rockets appeared, one entry per rocket.
std::vector<double> LaunchTimes(engine::Scene& scene, double seconds, size_t already = 0) {
    std::vector<double> times;
    size_t seen = already;
    const double until = scene.Time().time + seconds;
    while (scene.Time().time + 1e-9 < until) {
        scene.RunFrame(kFrame);
        const size_t now = scene.FindAll("Rocket(Clone)").size();
        for (; seen < now; ++seen) times.push_back(scene.Time().time);
    }
    return times;
}

TEST_F(Drones, ADroneReachesAMotionlessPlayerAtTwoPointEightUnitsASecondFacingHim) {
    QuietBattle();
    const engine::Vec3 at = player->Position();
    struct Case {
        engine::Vec3 offset;  // where the drone starts, from the player; 7 units away
        bool flippedOnTheWay;
    };
    const Case table[] = {
        {{7, 0, 0}, true},
        {{-7, 0, 0}, false},
        {{0, -7, 0}, false},  // straight above or below: the player is not to its left
        {{4.2f, 5.6f, 0}, true},
    };
    engine::SceneObject& drone = drones[0]->Owner();
    auto* sprite = drone.Get<engine::SpriteRenderer>();
    for (const Case& c : table) {
        catalogue->DesactivateAll();
        drone.SetPosition(at + c.offset);
        catalogue->OnDroneA();
        test::RunFrames(scene, 148, kFrame);  // 2.47 s: one frame's step short
        EXPECT_NEAR(Distance(drone.Position(), at), 7.0f - 148 * 2.8f / 60.0f, 1e-3f) << c.offset.x;
        EXPECT_EQ(sprite->flipX, c.flippedOnTheWay) << c.offset.x;
        test::RunFrames(scene, 4, kFrame);  // 2.53 s
        EXPECT_EQ(drone.Position(), (engine::Vec3{at.x, at.y, 0.0f})) << c.offset.x;
        EXPECT_FALSE(sprite->flipX) << c.offset.x;  // on his x
        test::RunFrames(scene, 30, kFrame);
        EXPECT_EQ(drone.Position(), (engine::Vec3{at.x, at.y, 0.0f})) << c.offset.x;
    }
}

TEST_F(Drones, WithEnemiesADroneFiresTenRocketsADotFifteenApartThenRestsASecond) {
    QuietBattle();
    StillZombie({0, 300, 0});
    Frames(1);  // the hub sees it
    ASSERT_TRUE(hub->EnemyAvailable);
    engine::SceneObject& drone = drones[0]->Owner();
    drone.SetPosition(player->Position() + engine::Vec3{3, 0, 0});
    drone.SetRotation(30.0f);
    catalogue->OnDroneA();
    // The first rocket leaves at the end of the drone's first frame, from
    // where the drone is then and with its rotation, under the container.
    scene.RunFrame(kFrame);
    const double on = scene.Time().time;
    ASSERT_EQ(Rockets().size(), 1u);
    const engine::SceneObject& first = *Rockets().front();
    EXPECT_EQ(first.Parent(), rocketContainer);
    EXPECT_EQ(first.Position(), drone.Position());
    EXPECT_NEAR(first.Rotation(), 30.0f, 1e-4f);
    EXPECT_TRUE(first.Get<game::RocketManager>()->CheckingPlaces);

    std::vector<double> times{on};
    for (double t : LaunchTimes(scene, 6.1 - kFrame, 1)) times.push_back(t);
    ASSERT_EQ(times.size(), 30u);  // salvos at 0, 2.35 and 4.7; the next at 7.05
    for (size_t i = 0; i < times.size(); ++i) {
        const size_t salvo = i / 10, n = i % 10;
        EXPECT_NEAR(times[i], on + 2.35 * salvo + 0.15 * n, 1e-6) << "rocket " << i;
    }
    for (engine::SceneObject* r : Rockets()) EXPECT_EQ(r->Parent(), rocketContainer);
    EXPECT_TRUE(drones[0]->StartRocket);
    EXPECT_FALSE(drones[0]->SpawenManager);
    EXPECT_TRUE(drones[0]->SpawenManagers);
}

TEST_F(Drones, AMapOnceEmptyWhileTheDroneFlewGivesItASecondInterleavedSalvoLoop) {
    QuietBattle();
    engine::SceneObject& zombie = StillZombie({0, 300, 0});
    Frames(1);
    catalogue->OnDroneB();
    const double on = scene.Time().time + kFrame;
    std::vector<double> times = LaunchTimes(scene, 2.0);
    // The map goes empty for a moment (rockets have no place to go, so all
    // stay), and the drone starts its second loop on the first empty frame.
    const engine::Vec3 far = zombie.Position();
    scene.Destroy(&zombie);
    for (double t : LaunchTimes(scene, kFrame, times.size())) times.push_back(t);
    ASSERT_TRUE(drones[1]->SpawenManagers);
    for (double t : LaunchTimes(scene, kFrame, times.size())) times.push_back(t);
    ASSERT_FALSE(hub->EnemyAvailable);
    EXPECT_FALSE(drones[1]->SpawenManagers);
    const double second = scene.Time().time;
    Zombie(far);
    const double until = on + 3 * 2.35;
    for (double t : LaunchTimes(scene, until - scene.Time().time, times.size())) times.push_back(t);

    // Both loops keep their own rhythm side by side, enemies or not.
    std::vector<double> expected;
    for (const double from : {on, second})
        for (int salvo = 0; salvo < 4; ++salvo)
            for (int n = 0; n < 10; ++n) {
                const double t = from + 2.35 * salvo + 0.15 * n;
                if (t < until + 1e-6) expected.push_back(t);
            }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(times.size(), expected.size());
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], expected[i], 1e-6) << "rocket " << i;
    // Over one salvo period after both started, twice the rockets of one loop.
    const auto in = [&](double a, double b) {
        return std::count_if(times.begin(), times.end(),
                             [&](double t) { return t >= a - 1e-6 && t < b - 1e-6; });
    };
    EXPECT_EQ(in(on, second), 10);
    EXPECT_EQ(in(second + 2.35, second + 2 * 2.35), 20);
}

TEST_F(Drones, ADronePickedAgainInALaterBattleFiresOnTheSameTiming) {
    QuietBattle();
    StillZombie({0, 300, 0});
    Frames(1);
    struct Round {
        const char* what;
        bool switchedOffBefore;
    };
    const Round rounds[] = {
        {"first pick", false},
        {"picked again in a later battle", true},
        {"and once more", true},
    };
    for (const Round& r : rounds) {
        if (r.switchedOffBefore) catalogue->DesactivateAll();
        for (engine::SceneObject* old : Rockets()) scene.Destroy(old);
        Frames(1);
        catalogue->OnDroneC();
        const double on = scene.Time().time + kFrame;
        const std::vector<double> times = LaunchTimes(scene, 2.4);
        ASSERT_EQ(times.size(), 11u) << r.what;
        EXPECT_NEAR(times[0], on, 1e-6) << r.what;
        EXPECT_NEAR(times[9] - times[0], 1.35, 1e-6) << r.what;
        EXPECT_NEAR(times[10] - times[0], 2.35, 1e-6) << r.what;
    }
}

TEST_F(Drones, ADisabledDroneKeepsItsLoopsAndGetsNoSecondPairWhenEnabledAgain) {
    QuietBattle();
    StillZombie({0, 300, 0});
    Frames(1);
    catalogue->OnDroneA();
    Frames(1);
    game::DroneManager& drone = *drones[0];
    drone.SetEnabled(false);
    // Its loop goes on while the drone stands still.
    const engine::Vec3 stood = drone.Owner().Position();
    EXPECT_EQ(LaunchTimes(scene, 1.0, 1).size(), 6u);
    EXPECT_EQ(drone.Owner().Position(), stood);
    drone.SetEnabled(true);
    // Still one rocket per gap: no second loop joined.
    const std::vector<double> times = LaunchTimes(scene, 2.35, Rockets().size());
    EXPECT_EQ(times.size(), 10u);
}

TEST_F(Drones, ARocketIsPushedOnceAlongItsNoseAndTheDragSpendsThePush) {
    QuietBattle();
    Frames(1);
    ASSERT_FALSE(hub->EnemyAvailable);  // no enemy, no place: only the push moves it
    for (const float rotation : {0.0f, 90.0f, 180.0f, -45.0f}) {
        engine::SceneObject& r = Rocket({0, 0, 0}, rotation);
        const engine::Vec2 nose = r.Right();
        auto* body = r.Get<engine::RigidBody>();
        test::RunFrames(scene, 1, 0.02);  // exactly one physics step
        // A force of 10 for one 0.02 s step on a body of this mass, then drag.
        const float pushed = 10.0f * 0.02f / kRocketMass / (1.0f + 0.02f * kRocketDrag);
        const engine::Vec2 v = body->Velocity();
        EXPECT_NEAR(v.x, nose.x * pushed, 0.05f) << rotation;
        EXPECT_NEAR(v.y, nose.y * pushed, 0.05f) << rotation;
        Frames(120);
        const engine::Vec3 settled = r.Position();
        const float along = settled.x * nose.x + settled.y * nose.y;
        const float across = settled.x * -nose.y + settled.y * nose.x;
        EXPECT_GT(along, 0.4f) << rotation;
        EXPECT_NEAR(across, 0.0f, 1e-3f) << rotation;
        Frames(60);
        EXPECT_NEAR(Distance(r.Position(), settled), 0.0f, 0.01f) << rotation;  // spent
        EXPECT_FALSE(Steer(r).StartPos) << rotation;
        EXPECT_FALSE(Steer(r).CheckingPlaces) << rotation;
        scene.Destroy(&r);
    }
    EXPECT_TRUE(Explosions().empty());
}

TEST_F(Drones, RocketsHomeOnTheFirstEnemyOfTheLookupAtEightUnitsASecond) {
    QuietBattle();
    engine::SceneObject& first = StillZombie({0, 30, 0});
    StillZombie({-30, 0, 0});
    Frames(1);
    engine::SceneObject& a = Rocket({0, 0, 0}, 90.0f);
    engine::SceneObject& b = Rocket({5, 0, 0}, 90.0f);
    Frames(1);
    // Both turn their nose on the first enemy and fly at it.
    for (engine::SceneObject* r : {&a, &b}) {
        EXPECT_EQ(Steer(*r).Enemy.Get(), &first);
        EXPECT_NEAR(r->Rotation(), game::AimAngleDegrees(r->Position(), first.Position()), 1e-3f);
        EXPECT_EQ(r->Position().z, 0.0f);
    }
    const engine::Vec3 was = a.Position();
    Frames(30);
    // Half a second at 8 units a second, plus what is left of the push (along +y here).
    EXPECT_GT(a.Position().y - was.y, 4.0f);
    EXPECT_LT(a.Position().y - was.y, 4.0f + 1.0f);
    EXPECT_NEAR(a.Position().x, 0.0f, 1e-3f);
    EXPECT_TRUE(Steer(a).CheckingPlaces);  // never asked for a place
}

TEST_F(Drones, EveryRocketLeavesOneExplosionUnderTheContainerWhereItEnds) {
    QuietBattle();
    explosion->Get<game::DestroyEffect>()->time = 60.0f;  // keep them to count
    // Two enemies on one spot: one contact ends the rocket, one explosion, both killed.
    engine::SceneObject& one = StillZombie({3, 0, 0});
    engine::SceneObject& two = StillZombie({3, 0, 0});
    Frames(1);
    const engine::Ref<engine::SceneObject> r = &Rocket({0, 0, 0}, 0.0f);
    Seconds(0.6);
    EXPECT_FALSE(r);
    auto blasts = Explosions();
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0]->Parent(), rocketContainer);
    EXPECT_EQ(blasts[0]->Tag(), "Fire");
    EXPECT_LT(Distance(blasts[0]->Position(), {3, 0, 0}), 0.5f);
    EXPECT_TRUE(one.Get<game::EnemyManager>()->Dead());
    EXPECT_TRUE(two.Get<game::EnemyManager>()->Dead());
    EXPECT_EQ(hub->CurrentKilled, 2);
    Seconds(1.0);
    ASSERT_TRUE(LiveEnemies().empty());

    // On an empty map: flies to the only place and explodes exactly there, nose on it.
    Frames(2);
    Place({4, 3, 0});
    const engine::Ref<engine::SceneObject> s = &Rocket({0, 0, 0}, 0.0f);
    Frames(2);
    ASSERT_TRUE(s);
    EXPECT_TRUE(Steer(*s).StartPos);
    EXPECT_EQ(Steer(*s).PosDirect, (engine::Vec3{4, 3, 0}));
    const float heading = s->Rotation();
    Seconds(1.0);
    EXPECT_FALSE(s);
    blasts = Explosions();
    ASSERT_EQ(blasts.size(), 2u);
    EXPECT_EQ(blasts[1]->Parent(), rocketContainer);
    EXPECT_EQ(blasts[1]->Position(), (engine::Vec3{4, 3, 0}));
    // On its target the rocket's nose reads the angle of two coinciding points.
    EXPECT_NEAR(heading, 36.87f, 2.0f);
    EXPECT_EQ(blasts[1]->Rotation(), game::AimAngleDegrees({4, 3, 0}, {4, 3, 0}));
    EXPECT_EQ(hub->CurrentKilled, 2);
}

TEST_F(Drones, ExplosionsKillWhatTheyCoverAndRemoveThemselves) {
    QuietBattle();
    engine::SceneObject& near = StillZombie({0.5f, 0.5f, 0});
    engine::SceneObject& far = StillZombie({3, 0, 0});
    Frames(1);
    const engine::Ref<engine::SceneObject> blast = &scene.Clone(*explosion, {0, 0, 0}, 0.0f, rocketContainer);
    Frames(2);
    EXPECT_TRUE(near.Get<game::EnemyManager>()->Dead());
    EXPECT_FALSE(far.Get<game::EnemyManager>()->Dead());
    EXPECT_EQ(hub->CurrentKilled, 1);
    Seconds(0.45);
    EXPECT_FALSE(blast);
}

TEST_F(Drones, OnAnEmptyMapEachRocketPicksOnePlaceWithEqualChance) {
    QuietBattle();
    Frames(1);
    std::vector<engine::SceneObject*> places;
    for (int i = 0; i < 8; ++i) places.push_back(&Place({-40.0f + 10.0f * i, 60.0f, 0}));
    std::vector<engine::SceneObject*> many;
    for (int i = 0; i < 800; ++i) many.push_back(&Rocket({0, 0, 0}));
    Frames(1);
    std::map<float, int> picked;
    for (engine::SceneObject* r : many) {
        const game::RocketManager& steer = Steer(*r);
        ASSERT_TRUE(steer.StartPos);
        EXPECT_EQ(steer.SpawenPos.size(), 8u);
        ++picked[steer.PosDirect.x];
    }
    ASSERT_EQ(picked.size(), 8u);
    for (const auto& [x, count] : picked) EXPECT_NEAR(count, 100, 35) << x;
}

TEST_F(Drones, ARocketKeepsItsPlaceForLifeAndHoversBelowOneOffThePlane) {
    QuietBattle();
    Frames(1);
    engine::SceneObject& place = Place({2, 0, 1});  // never reached: its z is not 0
    const engine::Ref<engine::SceneObject> r = &Rocket({0, 0, 0}, 90.0f);
    Seconds(2.0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Position(), (engine::Vec3{2, 0, 0}));
    EXPECT_TRUE(Explosions().empty());

    // Enemies again: it homes on them; gone again: back to the same place,
    // even though the place itself has moved meanwhile.
    place.SetPosition({-5, 0, 0});
    engine::SceneObject& zombie = StillZombie({2, 20, 0});
    Frames(1);
    Seconds(0.5);
    EXPECT_GT(r->Position().y, 3.0f);
    scene.Destroy(&zombie);
    Frames(3);
    EXPECT_EQ(Steer(*r).PosDirect, (engine::Vec3{2, 0, 1}));
    EXPECT_NEAR(r->Rotation(), -90.0f, 0.05f);
    Seconds(2.0);
    EXPECT_EQ(r->Position(), (engine::Vec3{2, 0, 0}));
}

TEST_F(Drones, WithoutAnyPlaceARocketOnAnEmptyMapOnlyCoasts) {
    QuietBattle();
    Frames(1);
    const engine::Ref<engine::SceneObject> r = &Rocket({0, 0, 0}, 0.0f);
    Seconds(3.0);
    ASSERT_TRUE(r);
    EXPECT_FALSE(Steer(*r).StartPos);
    EXPECT_TRUE(Steer(*r).SpawenPos.empty());
    EXPECT_GT(r->Position().x, 0.4f);
    EXPECT_NEAR(r->Position().y, 0.0f, 1e-4f);
}

}  // namespace
