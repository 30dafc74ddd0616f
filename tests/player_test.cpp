// The player: the floating joystick and the movement it drives, the facing
// and walk animation, his shot each reload cycle, the damage he takes, and
// the damped follow of the camera and of his health display.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/ui_manager.h"
#include "game_types.h"
#include "platform/core/scene_file.h"
#include "platform/render/presentation.h"
#include "platform/ui/ui_types.h"
#include "player/follow_point.h"
#include "player/rotatore_points.h"
#include "shared/damped_follow.h"
#include "support/player_fixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using test::PlayerFixture;

using Joystick = PlayerFixture;
using PlayerBody = PlayerFixture;
using PlayerCamera = PlayerFixture;

constexpr Vec2 kTouch{400.0f, 1300.0f};  // canvas pixels

float Distance(Vec3 a, Vec3 b) {
    return (a - b).Magnitude();
}

// Fills in the position alone. It lets a test call the joystick's handlers directly, without the
// fixture's Down and MoveTo.
engine::PointerEvent At(Vec2 canvas) {
    engine::PointerEvent e;
    e.position = canvas;
    return e;
}

// ------------------------------------------------------------ the joystick

TEST_F(Joystick, DragsTurnIntoUnitDirectionsFacingAndVelocity) {
    // The rows share one scene and run in order, because a vertical drag keeps the facing of the
    // drag before it. "Straight up" expects -1 only because the row above went left, and "straight
    // down" expects 1 because the row above went right. Reordering the rows changes what they must
    // expect.
    StartBattle();
    struct Row {
        const char* name;
        // Canvas y grows downwards and the direction's y upwards, so y changes sign. The drag {90,
        // 120} is 150 long and gives {0.6, -0.8}. The angle is counted from straight up,
        // counter-clockwise positive, which makes that heading -143.13 degrees.
        Vec2 drag;  // canvas pixels from the touch point, y down
        Vec2 direction;
        float degrees;
        float facing;  // the player's scale.x afterwards
    };
    const Row rows[] = {
        {"exactly level, right", {120, 0}, {1, 0}, -90.0f, 1.0f},
        {"exactly level, left", {-120, 0}, {-1, 0}, 90.0f, -1.0f},
        {"straight up keeps facing", {0, -120}, {0, 1}, 0.0f, -1.0f},
        {"down and right", {90, 120}, {0.6f, -0.8f}, -143.130102f, 1.0f},
        {"straight down keeps facing", {0, 120}, {0, -1}, 180.0f, 1.0f},
        {"up and left", {-90, -120}, {-0.6f, 0.8f}, 36.869898f, -1.0f},
        {"a short drag is a whole direction", {3, 0}, {1, 0}, -90.0f, 1.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Down(kTouch);
        MoveTo(kTouch + r.drag);
        EXPECT_NEAR(joystick->joystickVec.x, r.direction.x, 1e-6f);
        EXPECT_NEAR(joystick->joystickVec.y, r.direction.y, 1e-6f);
        EXPECT_TRUE(arrow->ActiveSelf());
        // 180 and -180 are the same heading
        EXPECT_NEAR(std::remainder(arrow->Rotation() - r.degrees, 360.0f), 0.0f, 1e-3f);
        EXPECT_NEAR(std::remainder(gun->Rotation() - r.degrees, 360.0f), 0.0f, 1e-3f);
        EXPECT_EQ(player->LocalScale().x, r.facing);
        // The gun's x scale takes the sign of the facing and its y scale stays positive, so the
        // gun is mirrored sideways without being turned upside down.
        EXPECT_EQ(gun->LocalScale().x, r.facing * game::JoystickManager::kGunScale);
        EXPECT_EQ(gun->LocalScale().y, game::JoystickManager::kGunScale);
        EXPECT_NEAR(Body().Velocity().x, r.direction.x * kSpeed, 1e-5f);
        EXPECT_NEAR(Body().Velocity().y, r.direction.y * kSpeed, 1e-5f);
        const Vec3 before = player->Position();
        Frames(6);
        const Vec3 moved = player->Position() - before;
        EXPECT_GT(moved.Magnitude(), 0.1f) << "the player walks";
        // The direction has length 1, so this cross product is the distance the player strayed
        // sideways from the line of the drag.
        EXPECT_NEAR(moved.x * r.direction.y - moved.y * r.direction.x, 0.0f, 1e-4f) << "along the drag";
        // Each row has to start from a released stick, and the extra frame lets the release take
        // effect before the next finger lands.
        Up();
        Frames(1);
    }
}

TEST_F(Joystick, ADragOfOneHundredThousandthOrLessHasNoDirection) {
    StartBattle();
    // The finger lands at the bottom-left corner, where a canvas pixel
    // carries fractions that small.
    const Vec2 corner{0.0f, engine::kCanvasSize.y};
    // The limit itself still counts as no direction: 0.00001 gives {0, 0}, while 0.00002 already
    // gives a whole {1, 0}. There is no partial strength in between.
    struct Row {
        float length;
        Vec2 direction;
    };
    const Row rows[] = {
        {0.0f, {0, 0}}, {0.000005f, {0, 0}}, {0.00001f, {0, 0}}, {0.00002f, {1, 0}}, {1.0f, {1, 0}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.length);
        // The drag starts at x = 0 because floats near 400, the x of kTouch, are about 0.00003
        // apart, so the shortest drags here would be rounded away.
        joystick->OnPointerDown(At(corner));
        joystick->Drag(At(corner + Vec2{r.length, 0.0f}));
        EXPECT_EQ(joystick->joystickVec, r.direction);
        // The direction is ready as soon as Drag returns. The handlers were called directly, so a
        // frame has to run before the arrow and the velocity are checked.
        Frames(1);
        EXPECT_EQ(arrow->ActiveSelf(), r.direction != Vec2{});
        EXPECT_EQ(Body().Velocity(), r.direction * kSpeed);
        joystick->PointerUp();
        Frames(1);
    }
    // Back on the touch point after a drag: no direction, the player stands.
    Down(kTouch);
    MoveTo(kTouch + Vec2{40, 0});
    // The finger is still down here, so it is the zero drag and not a release that has to clear
    // the direction, hide the arrow and stop the body.
    MoveTo(kTouch);
    EXPECT_EQ(joystick->joystickVec, (Vec2{0, 0}));
    EXPECT_FALSE(arrow->ActiveSelf());
    EXPECT_EQ(Body().Velocity(), (Vec2{0, 0}));
    EXPECT_EQ(player->LocalScale().x, 1.0f);  // facing as the last drag left it
}

TEST_F(Joystick, TheKnobFollowsTheFingerWithinTheRadius) {
    StartBattle();
    Down(kTouch);
    // The rows below are worked out for a radius of 80, a quarter of the ring's size, so a
    // different radius would make their numbers meaningless and the test stops here.
    ASSERT_FLOAT_EQ(joystick->joystickRadius, 0.25f * kRingSize);
    struct Row {
        Vec2 drag;
        Vec2 knob;  // from the touch point
    };
    // Outside the circle the drag is scaled to length 80. For {300, 400}, which is 500 long, the
    // factor is 80 / 500 = 0.16, giving {48, 64}. For the diagonal each part is 80 / sqrt(2) =
    // 56.57.
    const Row rows[] = {
        {{30, 40}, {30, 40}},  // inside: under the finger
        {{0, -79}, {0, -79}},
        {{300, 400}, {48, 64}},  // outside: on the circle, in the drag's direction
        {{-200, 0}, {-80, 0}},
        {{0, 80}, {0, 80}},  // on the circle itself
        {{-500, -500}, {-56.568542f, -56.568542f}},
    };
    // The finger stays down across the rows, so each knob position must come from the touch point
    // alone and not build on the previous row.
    for (const Row& r : rows) {
        MoveTo(kTouch + r.drag);
        const Vec2 knobAt = PivotOf(*knob) - kTouch;
        EXPECT_NEAR(knobAt.x, r.knob.x, 1e-3f) << r.drag.x << "," << r.drag.y;
        EXPECT_NEAR(knobAt.y, r.knob.y, 1e-3f) << r.drag.x << "," << r.drag.y;
        EXPECT_EQ(PivotOf(*ring), kTouch) << "the ring stays where the finger landed";
    }
}

TEST_F(Joystick, FloatsUnderTheFingerAndHidesOnRelease) {
    StartBattle();
    // At rest it is out of sight, waiting at its resting place.
    EXPECT_FALSE(ring->ActiveSelf());
    EXPECT_FALSE(knob->ActiveSelf());
    // The joystick keeps its resting and touch positions in screen coordinates, while kRest and
    // the touch spots are canvas pixels, so both are converted before they are compared.
    EXPECT_EQ(joystick->joystickOriginalPos, game::movementJoystick::ScreenFromCanvas(kRest));

    const Vec2 spots[] = {{300, 1500}, {820, 700}, {60, 1850}};
    for (const Vec2 at : spots) {
        Down(at);
        EXPECT_TRUE(ring->ActiveSelf());
        EXPECT_TRUE(knob->ActiveSelf());
        EXPECT_EQ(PivotOf(*ring), at);
        EXPECT_EQ(PivotOf(*knob), at);
        EXPECT_EQ(joystick->joystickVec, (Vec2{0, 0})) << "no direction before the first drag";
        EXPECT_EQ(joystick->joystickTouchPos, game::movementJoystick::ScreenFromCanvas(at));

        MoveTo(at + Vec2{50, 0});
        EXPECT_EQ(PivotOf(*knob), (at + Vec2{50, 0}));
        // A second move in the same touch shows that the offset is taken from the landing point.
        // Added to the previous knob position, it would end at {100, -30} instead of {50, -30}.
        MoveTo(at + Vec2{50, -30});
        EXPECT_EQ(PivotOf(*knob), (at + Vec2{50, -30}));
        EXPECT_EQ(PivotOf(*ring), at);
        EXPECT_TRUE(arrow->ActiveSelf());

        Up();
        EXPECT_FALSE(ring->ActiveSelf());
        EXPECT_FALSE(knob->ActiveSelf());
        // Both parts return to the resting place on release, so the next touch starts from the
        // same state wherever the last one landed.
        EXPECT_EQ(PivotOf(*ring), kRest);
        EXPECT_EQ(PivotOf(*knob), kRest);
        EXPECT_EQ(joystick->joystickVec, (Vec2{0, 0}));
        EXPECT_FALSE(arrow->ActiveSelf());
        EXPECT_EQ(gun->Rotation(), 0.0f) << "an active gun turns back to 0";
        EXPECT_EQ(Body().Velocity(), (Vec2{0, 0})) << "stopped on the frame of the release";
        const Vec3 stopped = player->Position();
        Frames(10);
        EXPECT_EQ(player->Position(), stopped);
    }
}

// The player still turns to face left, but a gun that is switched off keeps its angle of 12 and
// its unmirrored scale. The joystick must check that the gun is active before it writes to it.
TEST_F(Joystick, AnInactiveGunIsLeftAlone) {
    StartBattle();
    gun->SetActive(false);
    gun->SetRotation(12.0f);
    Down(kTouch);
    MoveTo(kTouch + Vec2{-100, 0});
    EXPECT_EQ(gun->Rotation(), 12.0f);
    EXPECT_EQ(gun->LocalScale().x, game::JoystickManager::kGunScale);
    EXPECT_EQ(player->LocalScale().x, -1.0f);
}

TEST_F(Joystick, ThePlayerCoversSpeedTimesTimeInEveryDirection) {
    StartBattle();
    struct Row {
        float speed;
        Vec2 drag;
    };
    // The drags differ in length and angle, but the speed may depend on playerSpeed alone. The
    // diagonal one must give 4.25, not 4.25 on each axis, which would be about 6.0 in all.
    const Row rows[] = {{2.0f, {100, 0}}, {3.5f, {0, -100}}, {6.0f, {-60, 80}}, {4.25f, {-100, -100}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.speed);
        driver->playerSpeed = r.speed;
        Down(kTouch);
        MoveTo(kTouch + r.drag);
        EXPECT_NEAR(Body().Velocity().Magnitude(), r.speed, 1e-5f);
        // Position and time are both read after MoveTo, when the body is already at full speed, so
        // no standing start has to be allowed for.
        const Vec3 start = player->Position();
        const double from = scene.Time().time;
        Frames(60);
        // the body moves in fixed physics steps: allow one step either way
        const float seconds = static_cast<float>(scene.Time().time - from);
        EXPECT_NEAR(Distance(player->Position(), start), r.speed * seconds, r.speed * 0.021f);
        Up();
        Frames(1);
    }
}

TEST_F(Joystick, NoMovementWhileNoBattleRuns) {
    // This gets past the splash screen without starting a battle, so the stick can be dragged
    // while the player must stay where he is.
    splash->GameLoaded = true;
    Frames(2);
    Down(kTouch);
    MoveTo(kTouch + Vec2{100, 0});
    Frames(10);
    EXPECT_FALSE(driver->GameStarting);
    // The flag is true while the body still has to be looked up. It drops once a battle has found
    // it and is set again when the battle ends, so the next battle looks it up afresh.
    EXPECT_TRUE(driver->rigidManager);
    EXPECT_EQ(Body().Velocity(), (Vec2{0, 0}));
    EXPECT_EQ(player->Position(), (Vec3{0, 0, 0}));
    Up();

    // A battle: live from its first frame; the body is looked up once.
    flow->PlayBtn();
    Seconds(0.75);
    Frames(1);
    EXPECT_TRUE(driver->GameStarting);
    EXPECT_FALSE(driver->rigidManager);
    EXPECT_EQ(driver->rb.Get(), playerBody);

    // Leaving it while the finger still holds: idle again, standing.
    Down(kTouch);
    MoveTo(kTouch + Vec2{100, 0});
    // The finger is not lifted before the battle is left, so the body has to be stopped by the end
    // of the battle and not by a release of the stick.
    flow->BackBtn();
    Seconds(1.0);
    EXPECT_FALSE(boolean->GameStart);
    EXPECT_FALSE(driver->GameStarting);
    EXPECT_TRUE(driver->rigidManager);
    EXPECT_EQ(Body().Velocity(), (Vec2{0, 0}));
}

TEST_F(Joystick, WalksWhileMovingStandsOtherwiseAndCarriesOnTheSameState) {
    StartBattle();
    Frames(1);
    EXPECT_EQ(anim->CurrentState(), "0");

    Down(kTouch);
    // The animation follows the body's velocity, not the stick, which is why it changes one frame
    // after the drag.
    MoveTo(kTouch + Vec2{0, -100});  // the velocity is set in this frame...
    Frames(1);                       // ...and seen in the next
    EXPECT_EQ(anim->CurrentState(), "CharacterBody");
    // Asked every frame for the state it plays, it goes on: never restarted.
    float last = anim->StateTime();
    for (int i = 0; i < 30; ++i) {
        // The drag shifts a little each frame, so the direction keeps changing while the walk must
        // play on without a restart.
        MoveTo(kTouch + Vec2{static_cast<float>(i), -100});
        EXPECT_EQ(anim->CurrentState(), "CharacterBody");
        EXPECT_GT(anim->StateTime(), last);
        last = anim->StateTime();
    }
    EXPECT_NEAR(last, 30.0f / 60.0f, 1e-4f);  // from the frame it began

    Up();  // velocity 0 in this frame
    Frames(1);
    EXPECT_EQ(anim->CurrentState(), "0");
    // Standing is held to the same rule as walking: its clock must keep running, which it would
    // not do if the state were started again each frame.
    const float standing = anim->StateTime();
    Frames(5);
    EXPECT_EQ(anim->CurrentState(), "0");
    EXPECT_GT(anim->StateTime(), standing);
}

// ------------------------------------------------------------ the body

TEST_F(PlayerBody, FiresOneBoltPerReloadCycleFromWhereHeStands) {
    // The hub raises SpawnObject for a single frame per reload cycle, and the bolt must appear in
    // that same frame. Frames without the signal must leave the count as it was, so neither a late
    // nor a doubled shot gets through.
    StartBattle();
    Down(kTouch);
    MoveTo(kTouch + Vec2{100, -50});  // walking, so every shot starts somewhere else
    size_t cycles = 0;
    for (int i = 0; i < 60 * 5; ++i) {
        const size_t before = FiredBolts().size();
        Frames(1);
        EXPECT_EQ(shotOrigin->Position(), player->Position());
        if (!hub->SpawnObject) {
            EXPECT_EQ(FiredBolts().size(), before) << "frame " << scene.Time().frame;
            continue;
        }
        ++cycles;
        // This has to stop the test on failure, since the next line reads the last bolt and the
        // list might be empty.
        ASSERT_EQ(FiredBolts().size(), before + 1) << "frame " << scene.Time().frame;
        const engine::SceneObject& shot = *FiredBolts().back();
        EXPECT_EQ(shot.Name(), "Bolt(Clone)");
        EXPECT_EQ(shot.Tag(), "Bolt");
        EXPECT_EQ(shot.Parent(), boltParent);
        EXPECT_EQ(shot.Rotation(), 0.0f);
        EXPECT_NEAR(Distance(shot.Position(), player->Position()), 0.0f, 1e-5f);
        EXPECT_TRUE(shotSound->IsPlaying());
    }
    // At least four cycles must fall within the five seconds, or the loop could pass without
    // having seen a shot.
    EXPECT_GE(cycles, 4u);
    EXPECT_EQ(FiredBolts().size(), cycles);
    EXPECT_EQ(bolt->ChildCount(), 0u);  // the template itself is untouched
}

TEST_F(PlayerBody, NoShotWhileTheWeaponIsNotAllowed) {
    StartBattle();
    // Counts the frames in which the hub signals a shot, whether or not a bolt follows. The small
    // margin in the loop keeps rounding in the summed frame times from adding one more frame.
    auto cyclesIn = [this](double seconds) {
        int n = 0;
        const double until = scene.Time().time + seconds;
        while (scene.Time().time + 1e-7 < until) {
            Frames(1);
            n += hub->SpawnObject;
        }
        return n;
    };
    // Paused: the reload cycle goes on, the player does not shoot.
    flow->Pause();
    // Cycles are counted here as well, because an empty bolt list proves nothing unless the hub
    // did signal during the pause.
    EXPECT_GE(cyclesIn(3.0), 2);
    EXPECT_TRUE(FiredBolts().empty());
    flow->Resume();
    EXPECT_GE(cyclesIn(2.1), 1);
    const size_t afterResume = FiredBolts().size();
    EXPECT_GE(afterResume, 1u);

    // Running, but the shot not allowed.
    hub->AvailabelWeapon = false;
    EXPECT_GE(cyclesIn(2.1), 1);
    EXPECT_EQ(FiredBolts().size(), afterResume);
}

// Adds objects that can be moved onto the player and away again. They wait at kAway between
// touches, because damage comes from the start of a contact and each one therefore needs a
// separation first.
class EnemyContacts : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        enemy = &Toucher("Enemy");
    }
    engine::SceneObject& Toucher(const std::string& tag) {
        // The enemy's name differs from its tag, so the damage has to go by the tag.
        engine::SceneObject& o = scene.Create(tag == "Enemy" ? "Zombie" : tag);
        o.SetTag(tag);
        o.SetPosition(kAway);
        auto& body = o.Add<engine::RigidBody>();
        // Without gravity the object stays where it is put, and as a trigger it reports the
        // contact without pushing the player.
        body.SetGravityScale(0.0f);
        o.Add<engine::CircleCollider>().SetTrigger(true);
        return o;
    }
    // One contact: onto the player, then away again.
    void Touch(engine::SceneObject& o) {
        // Physics runs in fixed steps that do not line up with the frames. Two frames are long
        // enough to contain a step, both for the contact and for the separation after it.
        o.SetPosition(player->Position() + Vec3{0.2f, 0.0f, 0.0f});
        Frames(2);
        o.SetPosition(kAway);
        Frames(2);
    }
    static constexpr Vec3 kAway{30.0f, 30.0f, 0.0f};
    engine::SceneObject* enemy{};
};

using PlayerContacts = EnemyContacts;

TEST_F(PlayerContacts, EachEnemyContactCostsHalfAPoint) {
    StartBattle();
    struct Row {
        int contacts;
        float health;
    };
    // The contacts add up over the rows: 1, 3 and 10 in all, which cost 0.5, 1.5 and 5. Halves are
    // exact in a float, so the health can be compared for equality.
    const Row rows[] = {{1, 99.5f}, {2, 98.5f}, {7, 95.0f}};
    for (const Row& r : rows) {
        for (int i = 0; i < r.contacts; ++i) Touch(*enemy);
        EXPECT_EQ(hub->Health, r.health);
        EXPECT_TRUE(hurtSound->IsPlaying());
    }
    // Staying on him costs nothing more.
    enemy->SetPosition(player->Position());
    Frames(30);
    // Moving onto him is one new contact, 95 - 0.5 = 94.5, and the other frames of overlap cost
    // nothing.
    EXPECT_EQ(hub->Health, 94.5f);
}

TEST_F(PlayerContacts, OnlyEnemiesHurtAndOnlyInBattle) {
    splash->GameLoaded = true;
    Frames(2);
    Touch(*enemy);  // no battle yet
    EXPECT_EQ(hub->Health, 100.0f);
    EXPECT_FALSE(hurtSound->IsPlaying());

    StartBattle();
    Touch(Toucher("Diamond"));
    Touch(Toucher("Bolt"));
    EXPECT_EQ(hub->Health, 100.0f);

    // Paused, the body is out of the world: no contact at all.
    flow->Pause();
    Touch(*enemy);
    EXPECT_EQ(hub->Health, 100.0f);
    flow->Resume();
    Touch(*enemy);
    EXPECT_EQ(hub->Health, 99.5f);
}

TEST_F(PlayerContacts, TheTwoHundredthContactKillsThroughTheHub) {
    StartBattle();
    // 199 contacts cost 99.5 and leave 0.5, the smallest health above zero that whole contacts can
    // reach. He must still be alive there, and the next contact takes him to exactly 0.
    for (int i = 0; i < 199; ++i) Touch(*enemy);
    EXPECT_EQ(hub->Health, 0.5f);
    EXPECT_EQ(LogCount("You are Death"), 0);
    EXPECT_TRUE(playerManager->Enabled());

    Touch(*enemy);
    EXPECT_EQ(LogCount("You are Death"), 1);
    EXPECT_TRUE(finish->ActiveSelf());
    EXPECT_EQ(hub->Health, 100.0f);  // the finish handling restores it
    EXPECT_FALSE(playerManager->Enabled());
    EXPECT_FALSE(playerBody->Simulated());
    // Further frames must not report the death again.
    Frames(10);
    EXPECT_EQ(LogCount("You are Death"), 1);
}

TEST_F(PlayerBody, TheDeathMarkerShowsExactlyWhileTheHealthBarIsEmpty) {
    splash->GameLoaded = true;
    playerManager->SetEnabled(true);  // no battle: the hub leaves the bar alone
    // The marker must come on at exactly 0 and go off again after it. The 0.005 entry is a bar
    // that looks empty but is not, so it must not show the marker.
    const float fills[] = {1.0f, 0.0f, 0.5f, 0.005f, 0.0f, 1.0f};
    for (const float fill : fills) {
        healthBar->SetFillAmount(fill);
        Frames(1);
        EXPECT_EQ(deathMarker->ActiveSelf(), fill == 0.0f) << fill;
    }
}

// ------------------------------------------------------------ the follow

TEST(PlayerFollow, DampedFollowConvergesWithoutOvershoot) {
    const float dt = 1.0f / 60.0f;
    const Vec3 target{6.0f, -8.0f, 0.0f};  // 10 away
    struct Row {
        float smoothTime;
        float leftAfterOneSmoothTime;  // of the distance, about (1 + 2) e^-2 = 0.41
    };
    const Row rows[] = {{0.1f, 0.41f}, {0.25f, 0.41f}, {0.5f, 0.41f}, {1.0f, 0.41f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.smoothTime);
        Vec3 at{}, velocity{};
        float last = 10.0f;
        // Rounded, not cut off, because 0.1 / dt may come out just under 6 and would then lose a
        // frame.
        const int frames = static_cast<int>(std::lround(r.smoothTime / dt));
        for (int i = 1; i <= 6 * frames; ++i) {
            // The velocity is the spring's memory. The call updates it, and the same variable must
            // be passed in again for the next step.
            at = game::DampedFollow(at, target, velocity, r.smoothTime, game::kUnlimitedSpeed, dt);
            const float left = Distance(at, target);
            ASSERT_LE(left, last) << "frame " << i;
            // The start is the origin, so the target vector is also the direction of travel. The
            // dot product turns negative once the point has gone past the target.
            ASSERT_GE((target - at).x * target.x + (target - at).y * target.y, 0.0f) << "passed the target";
            last = left;
            if (i == frames) {
                EXPECT_NEAR(left / 10.0f, r.leftAfterOneSmoothTime, 0.03f);
            }
        }
        EXPECT_LT(last, 10.0f * 0.002f);
    }
}

TEST(PlayerFollow, DampedFollowEdgeCases) {
    const float dt = 1.0f / 60.0f;
    Vec3 velocity{};
    // No smoothing: there at once, to within 0.01 percent of the way.
    Vec3 at = game::DampedFollow({1, 2, 0}, {1, 3.5f, 0}, velocity, 0.0f, game::kUnlimitedSpeed, dt);
    EXPECT_NEAR(Distance(at, {1, 3.5f, 0}), 0.0f, 1.5f * 1e-4f);
    // On the target: stays, spring at rest.
    velocity = {};
    at = game::DampedFollow({4, 4, 0}, {4, 4, 0}, velocity, 0.3f, game::kUnlimitedSpeed, dt);
    EXPECT_EQ(at, (Vec3{4, 4, 0}));
    EXPECT_EQ(velocity, (Vec3{0, 0, 0}));
    // A step that would pass the target lands on it and stops the spring.
    velocity = {100, 0, 0};
    // At 100 per second one frame covers about 1.7 when undamped, far more than the 0.1 that is
    // left.
    at = game::DampedFollow({0, 0, 0}, {0.1f, 0, 0}, velocity, 0.3f, game::kUnlimitedSpeed, dt);
    EXPECT_EQ(at, (Vec3{0.1f, 0, 0}));
    EXPECT_EQ(velocity, (Vec3{0, 0, 0}));
    // A speed limit: the spring pulls as if the target were at most
    // maxSpeed x smoothTime away, so it closes in no faster than that allows.
    velocity = {};
    at = {};
    for (int i = 0; i < 60; ++i) at = game::DampedFollow(at, {100, 0, 0}, velocity, 0.5f, 2.0f, dt);
    EXPECT_LE(velocity.x, 2.0f + 1e-4f);
    // Sixty steps make one second, so full speed all the way would cover 2. The spring starts from
    // rest and loses part of that while speeding up, hence the factor below 1 and the wide
    // tolerance.
    EXPECT_NEAR(at.x, 2.0f * 0.85f, 0.3f);
}

TEST_F(PlayerCamera, FollowsThePlayerAlsoInTheMenu) {
    splash->GameLoaded = true;
    struct Row {
        // Despite its name this is the smoothing time in seconds, so a larger value makes the
        // camera slower. 0 brings it there in one frame.
        float speedMove;
        int framesToSettle;  // within 1 percent
    };
    const Row rows[] = {{0.0f, 1}, {0.1f, 30}, {0.3f, 80}, {0.6f, 160}};
    // The spots are 10 apart and used in turn, so each row after the first begins with a full gap
    // to close.
    const Vec3 spots[] = {{3, -4, 0}, {-3, 4, 0}};
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.speedMove);
        follow->SpeedMove = r.speedMove;
        follow->Offest = {0.0f, 0.5f, 0.0f};
        const Vec3 target = spots[n++ % 2] + follow->Offest;
        player->SetPosition(target - follow->Offest);
        const float gap = Distance(camera->Owner().Position(), target);
        float last = gap;
        for (int i = 1; i <= r.framesToSettle; ++i) {
            Frames(1);
            const float left = Distance(camera->Owner().Position(), target);
            ASSERT_LE(left, last + 1e-6f) << "frame " << i;
            last = left;
            // Within the first smoothing time a damped follow still has about 0.41 of the way left
            // at the end, so 0.3 is a lower bound that a camera jumping ahead would break.
            if (r.speedMove > 0.0f && i < r.speedMove * 60.0f) {
                EXPECT_GT(left, 0.3f * gap) << "it trails";
            }
        }
        EXPECT_LT(last, 0.01f * gap);
    }
}

TEST_F(PlayerCamera, TheHealthDisplayRidesWithThePlayer) {
    StartBattle();
    Down(kTouch);
    MoveTo(kTouch + Vec2{100, 60});
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        const Vec3 expected = player->Position() + kHealthOffset;
        EXPECT_NEAR(Distance(healthUi->Position(), expected), 0.0f,
                    1e-4f * kHealthOffset.Magnitude() + 1e-5f);
        // on screen, over the same point as the camera sees it this frame
        const Vec2 onScreen = camera->WorldToCanvas(expected.xy());
        // The camera moves in this frame too. A display placed from the camera's earlier position
        // would trail by a frame and miss this tolerance while the player walks.
        EXPECT_NEAR((PivotOf(*healthUi) - onScreen).Magnitude(), 0.0f, 0.05f);
    }
    // Paused, the display stays over the player while the camera settles.
    flow->Pause();
    Frames(30);
    EXPECT_NEAR(
        (PivotOf(*healthUi) - camera->WorldToCanvas((player->Position() + kHealthOffset).xy())).Magnitude(),
        0.0f, 0.05f);
}

TEST_F(PlayerCamera, TheSpinnerWidensTheViewOnce) {
    engine::SceneObject& spinner = scene.Create("Spinner");
    spinner.SetActive(false);
    follow->Spinner = &spinner;
    const float size = camera->orthographicSize;
    Frames(60);
    EXPECT_EQ(follow->FieldOfView(), 60.0f);
    EXPECT_EQ(camera->orthographicSize, size);

    spinner.SetActive(true);
    // The view widens by half a degree a frame from 60 to 85, which takes 50 frames. After 49 it
    // is at 84.5 and Manage is still true; the fiftieth reaches 85 and clears it.
    Frames(49);
    EXPECT_EQ(follow->FieldOfView(), 84.5f);
    EXPECT_TRUE(follow->Manage);
    Frames(1);
    EXPECT_EQ(follow->FieldOfView(), 85.0f);
    EXPECT_FALSE(follow->Manage);
    // The camera is orthographic, so the angle is turned into a size through the tangent of its
    // half: tan 42.5 / tan 30 is about 1.59 times the starting size.
    const float wide = size * std::tan(42.5f * engine::kDegToRad) / std::tan(30.0f * engine::kDegToRad);
    EXPECT_NEAR(camera->orthographicSize, wide, 1e-4f);
    // Switching the spinner off and on must not start the widening again, because Manage is
    // already false.
    spinner.SetActive(false);
    spinner.SetActive(true);
    Frames(30);
    EXPECT_EQ(follow->FieldOfView(), 85.0f);

    // A view off the half-degree steps still stops at the wide view.
    follow->Manage = true;
    // From 60.2 the half-degree steps reach 84.7 and then 85.2, so 85 is never hit exactly. The
    // view has to be held at 85 rather than compared with it.
    follow->SetFieldOfView(60.2f);
    Frames(60);
    EXPECT_EQ(follow->FieldOfView(), 85.0f);
    EXPECT_FALSE(follow->Manage);
}

TEST(PlayerPoints, FollowPointCopiesTheHeightAndRotatorePointsTurnsPerFrame) {
    engine::Scene scene;
    engine::SceneObject& leader = scene.Create("Leader");
    engine::SceneObject& follower = scene.Create("Follower");
    follower.SetPosition({2.0f, 0.0f, 1.0f});
    follower.Add<game::followPoint>().FollowPoint = &leader;
    engine::SceneObject& wheel = scene.Create("Wheel");
    auto& spin = wheel.Add<game::RotatorePoints>();
    EXPECT_EQ(spin.Value, 100.0f);
    struct Row {
        float leaderY;
        double dt;
    };
    const Row rows[] = {{3.0f, 1.0 / 60.0}, {-7.5f, 1.0 / 30.0}, {0.25f, 0.1}};
    float turned = 0.0f;
    for (const Row& r : rows) {
        // The leader's x and z differ from the follower's, so the check below fails if anything
        // but the height is copied.
        leader.SetPosition({-5.0f, r.leaderY, 4.0f});
        scene.RunFrame(r.dt);
        EXPECT_EQ(follower.Position(), (Vec3{2.0f, r.leaderY, 1.0f}));
        turned += 100.0f;  // per frame, whatever the frame's length
        // The angle adds up to 100, 200 and 300 and is read back as it stands, not folded into a
        // half turn.
        EXPECT_EQ(wheel.LocalRotation(), turned);
    }
}

// ------------------------------------------------------------ the shipped scene

TEST(PlayerScene, TheGameSceneWiresThePlayerTheJoystickAndTheCamera) {
    game::RegisterGameTypes();
    engine::Assets assets{HF_SOURCE_DIR "/content"};
    engine::Scene scene;
    engine::LoadSceneFolder(
        scene, HF_SOURCE_DIR "/content/scenes",
        [&](std::string_view kind, std::string_view name) { return assets.Resolve(kind, name); });
    // A missing object throws with its path, so the failure names what the scene lacks instead of
    // crashing on a null pointer.
    auto at = [&](const char* path) -> engine::SceneObject& {
        engine::SceneObject* o = scene.FindPath(path);
        if (!o) throw std::runtime_error(std::string("no ") + path);
        return *o;
    };

    engine::SceneObject& player = at("World/Player");
    auto* body = player.Get<game::PlayerManager>();
    auto* driver = player.Get<game::JoystickManager>();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(driver, nullptr);
    ASSERT_NE(body->Bolts.Get(), nullptr);
    EXPECT_TRUE(body->Bolts->IsTemplate());
    EXPECT_EQ(body->Bolts->Name(), "Bolt");
    EXPECT_EQ(body->Bolts->Tag(), "Bolt");
    // The player's script and the UI manager each hold their own reference to the health display,
    // and both must point at the same object.
    EXPECT_EQ(body->UI.Get(), at("UI").Get<game::UIManager>()->HelthUI.Get());
    EXPECT_NE(body->UI->Get<game::ScreenPin>(), nullptr);
    EXPECT_TRUE(body->Manager && body->Bool && body->EffectArrow && body->AudioHeat && body->Death &&
                body->SpawenShoot && body->ContainerWap);
    EXPECT_FALSE(body->Death->ActiveSelf());

    EXPECT_GT(driver->playerSpeed, 0.0f);
    EXPECT_EQ(driver->anim.Get(), player.Get<engine::Animator>());
    // These two state names are the ones the movement code plays when the player stands and walks,
    // so renaming either in the scene would break his animation.
    ASSERT_NE(driver->anim->FindState("0"), nullptr);
    const engine::AnimationState* walk = driver->anim->FindState("CharacterBody");
    ASSERT_NE(walk, nullptr);
    EXPECT_GE(walk->frames.size(), 2u);
    // Placeholders are checked because a picture can be set and still not be the real one.
    for (const auto& frame : walk->frames) EXPECT_FALSE(frame->IsPlaceholder());

    // The touch area: the first child of the gameplay screen, over all of it,
    // invisible; every button of the screen is in front of it.
    engine::SceneObject& area = at("Canvas/GamePlay/Joystick");
    EXPECT_EQ(at("Canvas/GamePlay").Child(0), &area);
    EXPECT_EQ(area.Get<engine::Graphic>(), nullptr);
    EXPECT_EQ(area.Get<engine::RectTransform>()->CanvasRect().width, engine::kCanvasSize.x);
    EXPECT_EQ(area.Get<engine::RectTransform>()->CanvasRect().height, engine::kCanvasSize.y);
    auto* stick = area.Get<game::movementJoystick>();
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(driver->joystickMovement.Get(), stick);
    for (engine::SceneObject* part : {stick->joystick.Get(), stick->joystickBG.Get()}) {
        ASSERT_NE(part, nullptr);
        auto* image = part->Get<engine::Image>();
        ASSERT_NE(image, nullptr);
        // The ring and knob appear under the finger, so they must not take touches meant for the
        // area.
        EXPECT_FALSE(image->raycastTarget);
        EXPECT_FALSE(image->sprite->IsPlaceholder());
    }
    ASSERT_NE(stick->ArrowDirecteur.Get(), nullptr);
    EXPECT_FALSE(stick->ArrowDirecteur->Get<engine::SpriteRenderer>()->sprite->IsPlaceholder());

    auto* follow = at("Camera").Get<game::CameraController>();
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->Player.Get(), &player);
    // A value of 0 would still follow the player but snap to him each frame, so the shipped scene
    // must have some smoothing.
    EXPECT_GT(follow->SpeedMove, 0.0f);
    scene.Clear();
}

}  // namespace
