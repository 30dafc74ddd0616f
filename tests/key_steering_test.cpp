// Steering with keys and a gamepad: one direction of unit length (or none),
// fed through the floating joystick so walking, facing and the arrow follow
// the same rules as a finger.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "player/key_steering.h"
#include "support/player_fixture.h"

namespace {

using engine::Vec2;
using game::SteeringDirection;
using game::SteeringInput;

// Keys as letters: u(p), d(own), l(eft), r(ight).
SteeringInput In(std::string_view keys, Vec2 stick = {}) {
    // The order of the letters doesn't matter, and an empty string means no key. The stick
    // defaults to centred, so a row names just what it tests.
    SteeringInput in;
    in.up = keys.find('u') != std::string_view::npos;
    in.down = keys.find('d') != std::string_view::npos;
    in.left = keys.find('l') != std::string_view::npos;
    in.right = keys.find('r') != std::string_view::npos;
    in.stick = stick;
    return in;
}

// Each key counts as one unit along its axis, the stick is added, and the sum is brought to length
// one. For "ulr" left and right cancel and {0, 1} remains. The dead zone is applied to the stick
// before adding: {0.1, -0.1} would otherwise bend the direction of a held key. Its edge lies
// between the rows with {0.2, 0.1} and {0.25, 0}.
TEST(KeySteering, KeysAndStickBecomeOneUnitDirection) {
    // About 0.7071, the x and y of a unit vector at 45 degrees.
    const float d = 1.0f / std::sqrt(2.0f);
    const struct {
        const char* what;
        SteeringInput in;
        Vec2 want;
    } rows[] = {
        {"nothing", In(""), {0, 0}},
        {"up", In("u"), {0, 1}},
        {"left", In("l"), {-1, 0}},
        {"up and right: a diagonal as fast as a straight line", In("ur"), {d, d}},
        {"down and left", In("dl"), {-d, -d}},
        {"opposite keys cancel", In("lr"), {0, 0}},
        {"three keys: the odd one out", In("ulr"), {0, 1}},
        {"a stick pushed half way still walks at full speed", In("", {0.0f, -0.5f}), {0, -1}},
        {"a stick inside the dead zone is centred", In("", {0.2f, 0.1f}), {0, 0}},
        {"just outside the dead zone", In("", {0.25f, 0.0f}), {1, 0}},
        {"stick and keys together add up", In("r", {0.0f, 1.0f}), {d, d}},
        {"a resting stick leaves the keys alone", In("u", {0.1f, -0.1f}), {0, 1}},
        {"a stick against a key cancels it", In("r", {-1.0f, 0.0f}), {0, 0}},
    };
    for (const auto& r : rows) {
        const Vec2 got = SteeringDirection(r.in);
        // The diagonals come from a square root and a division, so they are compared with a small
        // tolerance.
        EXPECT_NEAR(got.x, r.want.x, 1e-6f) << r.what;
        EXPECT_NEAR(got.y, r.want.y, 1e-6f) << r.what;
    }
}

using KeyJoystick = test::PlayerFixture;
constexpr Vec2 kTouch{400.0f, 1300.0f};  // canvas pixels

TEST_F(KeyJoystick, HeldKeysWalkTheSoldierAndShowTheStickDeflected) {
    StartBattle();
    // A letter key and an arrow key on purpose: both sets steer and can be mixed.
    input.InjectKey("D", true);
    input.InjectKey("Up", true);
    Frames(1);
    const float d = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(joystick->joystickVec.x, d, 1e-6f);
    EXPECT_NEAR(joystick->joystickVec.y, d, 1e-6f);
    EXPECT_NEAR(Body().Velocity().Magnitude(), kSpeed, 1e-5f) << "in the frame the keys went down";
    EXPECT_EQ(player->LocalScale().x, 1.0f);
    EXPECT_TRUE(arrow->ActiveSelf());
    EXPECT_TRUE(ring->ActiveSelf()) << "the stick shows which way the keys steer";
    EXPECT_EQ(PivotOf(*ring), kRest);
    const Vec2 knobAt = PivotOf(*knob);
    EXPECT_GT(knobAt.x, kRest.x);
    // Canvas y grows downwards while joystickVec.y grows upwards, so steering up gives a smaller y
    // for the knob.
    EXPECT_LT(knobAt.y, kRest.y) << "up on the screen";

    // Both releases and the new press fall in one frame, and the direction switches straight from
    // up-right to left.
    input.InjectKey("D", false);
    input.InjectKey("Up", false);
    input.InjectKey("A", true);
    Frames(1);
    EXPECT_EQ(joystick->joystickVec, (Vec2{-1, 0}));
    EXPECT_EQ(player->LocalScale().x, -1.0f) << "faces the way he walks";

    input.InjectKey("A", false);
    Frames(1);
    EXPECT_EQ(joystick->joystickVec, (Vec2{0, 0}));
    EXPECT_EQ(Body().Velocity(), (Vec2{0, 0}));
    EXPECT_FALSE(ring->ActiveSelf());
    EXPECT_FALSE(arrow->ActiveSelf());
    EXPECT_EQ(player->LocalScale().x, -1.0f) << "at rest the facing stays";
}

TEST_F(KeyJoystick, AFingerOnTheStickWinsOverKeysAndStick) {
    StartBattle();
    // Reported once. Input keeps the value over the following frames, which the end of this test
    // relies on.
    input.InjectStick({0.0f, -1.0f});
    Frames(1);
    EXPECT_EQ(joystick->joystickVec, (Vec2{0, -1}));

    Down(kTouch);
    MoveTo(kTouch + Vec2{100, 0});
    EXPECT_EQ(joystick->joystickVec, (Vec2{1, 0})) << "the finger steers while it is down";
    Frames(5);
    EXPECT_EQ(joystick->joystickVec, (Vec2{1, 0}));
    // No new stick event follows; the value from the start is still in force and steers again one
    // frame after the lift.
    Up();
    Frames(1);
    EXPECT_EQ(joystick->joystickVec, (Vec2{0, -1})) << "the stick, still pushed, takes over again";
}

// StartBattle() is left out here, so the held key must not give the body any velocity.
TEST_F(KeyJoystick, KeysDoNotWalkHimOutsideABattle) {
    input.InjectKey("W", true);
    Frames(10);
    EXPECT_EQ(Body().Velocity(), (Vec2{0, 0}));
}

}  // namespace
