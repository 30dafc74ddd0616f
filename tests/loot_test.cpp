// Coins and diamonds on the map: what each pickup pays, when it moves, and
// when it goes; and the tilted, short-lived effect objects.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/boolean_manager.h"
#include "game_types.h"
#include "platform/core/scene_file.h"
#include "platform/render/assets.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui_button.h"
#include "shared/counter.h"
#include "support/game_scene.h"
#include "support/loot_fixture.h"
#include "support/probe.h"

namespace {

using engine::Vec3;
using Loot = test::LootFixture;

Vec3 Plus(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// ---------------------------------------------------------------- coins

TEST_F(Loot, ACoinPaysOneCoinAndOneBattleCoinOnceHoweverOftenItIsTouched) {
    // Repeated touches before the coin's next frame check that the first one already marks it as
    // taken. Touches a frame later check that the mark holds while the coin is on its way out.
    const struct {
        int firstFrame;  // touches by the player before the coin's next frame
        int laterFrame;  // touches in the frame after
    } cases[] = {{1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 2}};
    // The store is filled before the battle is set up, since the counter is expected to hold the
    // stored 4 from then on.
    store->SetInt("coins", 4);
    QuietBattle();
    ASSERT_EQ(counters->CoinsInt, 4);
    int expectedCoins = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.firstFrame << " + " << c.laterFrame << " touches");
        // 6 right and 6 up is about 8.5 units away, out of the player's reach, so the touches that
        // count here are the ones made by hand.
        engine::SceneObject& o = Drop(*coin, Plus(player->Position(), {6, 6, 0}));
        Frames(1);
        // Read again for each case, because the battle's currency keeps growing from one coin to
        // the next.
        const int currency = hub->CurrentCurrency;
        for (int i = 0; i < c.firstFrame; ++i) Touch(o, "Player");
        ++expectedCoins;
        EXPECT_EQ(counters->CoinsInt, expectedCoins);
        EXPECT_EQ(hub->CurrentCurrency, currency + 1);
        // Stored at once, not at the end of the frame.
        EXPECT_EQ(store->GetInt("coins"), expectedCoins);
        Frames(1);
        for (int i = 0; i < c.laterFrame; ++i) {
            // Ends the contact first, so that the next Touch is a new one and not the continuation
            // of the old.
            Leave(o, "Player");
            Touch(o, "Player");
        }
        Frames(1);
        EXPECT_EQ(counters->CoinsInt, expectedCoins);
        EXPECT_EQ(hub->CurrentCurrency, currency + 1);
        EXPECT_EQ(store->GetInt("coins"), expectedCoins);
        EXPECT_TRUE(o.Get<game::CoinsManager>()->Collected());
        // Longer than the second at most that a touched coin lives, so it is gone before the next
        // case drops its own.
        Seconds(1.1);
    }
}

TEST_F(Loot, ACoinIgnoresEverythingButThePlayer) {
    QuietBattle();
    engine::SceneObject& o = Drop(*coin, Plus(player->Position(), {6, 6, 0}));
    Frames(1);
    for (const char* tag : {"Enemy", "RoadDetections", "Diamond", "Bolt", "ZoneZombie", "Untagged"})
        Touch(o, tag);
    // A coin that had taken one of these touches for the player's would be gone within about a
    // second, so 1.5 s is enough to show it.
    Seconds(1.5);
    EXPECT_EQ(counters->CoinsInt, 0);
    EXPECT_EQ(hub->CurrentCurrency, 0);
    // The key must be absent, which is stricter than a stored 0: an ignored touch writes nothing.
    EXPECT_FALSE(store->HasKey("coins"));
    EXPECT_FALSE(o.Get<game::CoinsManager>()->MoveOn);
    EXPECT_FALSE(o.IsDestroying());
}

// The player walks onto a coin: it flies to him from the next frame on at 10
// units a second (or stays put when WorkOn is clear), the screen flashes for
// one frame, and the coin is gone 0.9 to 1 s after the touch.
TEST_F(Loot, ATouchedCoinFliesOntoThePlayerFlashesTheScreenAndVanishes) {
    for (const bool workOn : {true, false}) {
        SCOPED_TRACE(workOn ? "WorkOn" : "not WorkOn");
        // Both passes share one battle; it is set up on the first and still in play on the second.
        if (!flow->MapReady) QuietBattle();
        // Close enough for the physics to report the contact itself, so this test never calls
        // Touch and waits up to ten frames for the payment.
        const Vec3 start = Plus(player->Position(), {0.65f, 0.0f, 0.0f});
        engine::SceneObject& o = Drop(*coin, start);
        o.Get<game::CoinsManager>()->WorkOn = workOn;
        // The object is destroyed during the test, after which the plain reference o must not be
        // used; Gone asks this one instead.
        const engine::Ref<engine::SceneObject> ref = &o;
        const int before = counters->CoinsInt;
        int frames = 0;
        while (counters->CoinsInt == before && frames++ < 10) Frames(1);
        ASSERT_EQ(counters->CoinsInt, before + 1);
        const double touched = scene.Time().time;
        EXPECT_TRUE(screenFlash->ActiveSelf());
        // The payment and the flash come with the touch, but MoveOn is set one frame later and the
        // first step follows in the frame after that. This is why the distance measured below is
        // exactly one frame of flight.
        EXPECT_FALSE(o.Get<game::CoinsManager>()->MoveOn);
        Frames(1);
        EXPECT_FALSE(screenFlash->ActiveSelf());
        EXPECT_EQ(o.Get<game::CoinsManager>()->MoveOn, workOn);
        Frames(1);
        if (workOn) {
            // 10 units a second straight at the player.
            EXPECT_NEAR(Distance(o.Position(), start), 10.0f / 60.0f, 1e-4f);
            // 0.65 minus one step of 10/60 leaves about 0.48, so the step went towards the player
            // and not just any way.
            EXPECT_LT(Distance(o.Position(), player->Position()), 0.65f);
        } else {
            EXPECT_EQ(o.Position(), start);
        }
        while (!Gone(ref) && scene.Time().time - touched < 2.0) Frames(1);
        ASSERT_TRUE(Gone(ref));
        const double life = scene.Time().time - touched;
        EXPECT_GE(life, 0.9);
        // Two frames of slack at 60 frames a second, for the frame in which the touch is noticed
        // and the one in which the coin goes.
        EXPECT_LE(life, 1.0 + 1.0 / 30.0);
        EXPECT_EQ(counters->CoinsInt, before + 1);
    }
}

// A coin laid out in a level wakes while the player is still switched off
// (the level comes in 0.7 s before the battle starts): it finds him at the touch.
TEST_F(Loot, ACoinThatWokeBeforeThePlayerStillFliesOntoHim) {
    player->SetActive(false);
    engine::SceneObject& o = Drop(*coin, {3, 3, 0});
    Frames(1);
    // The lookup on waking found nobody, because the player is inactive at that point.
    EXPECT_EQ(o.Get<game::CoinsManager>()->Player.Get(), nullptr);
    QuietBattle();
    player->SetActive(true);
    Touch(o, "Player");
    Frames(3);
    EXPECT_EQ(o.Get<game::CoinsManager>()->Player.Get(), player);
    EXPECT_TRUE(o.Get<game::CoinsManager>()->MoveOn);
    // Three frames are too few to arrive from here, so the test asks only that the coin has come
    // closer.
    EXPECT_LT(Distance(o.Position(), player->Position()), Distance({3, 3, 0}, player->Position()));
    EXPECT_EQ(counters->CoinsInt, 1);
}

// ---------------------------------------------------------------- level diamonds

TEST_F(Loot, ALevelDiamondTheRingNeverTouchesNeverMoves) {
    QuietBattle();
    const Vec3 at = Plus(player->Position(), {6, 0, 0});
    engine::SceneObject& o = Drop(*blueDiamond, at);
    Seconds(2.0);
    // The flags record how far the diamond has come. FollowPlayer is set by the ring's touch,
    // AddOnce is cleared when the push is given, and StartMove is cleared when the push ends and
    // homing begins. Both of the latter start out true.
    const auto& d = *o.Get<game::Diamond>();
    EXPECT_FALSE(d.FollowPlayer);
    EXPECT_TRUE(d.StartMove);
    EXPECT_TRUE(d.AddOnce);
    // The body is added together with the push, so a diamond nobody has come near carries none.
    EXPECT_EQ(o.Get<engine::RigidBody>(), nullptr);
    EXPECT_EQ(o.Position(), at);
    EXPECT_EQ(hub->ValureLevel, 0.0f);
    // It has nothing to do until the ring comes: the frame loop passes it by.
    EXPECT_TRUE(d.FrameHooksIdle());
}

TEST_F(Loot, ALevelDiamondTouchedByTheRingWaitsForTheBattleToRun) {
    QuietBattle();
    // Stops the battle after it was set up, so the touch and the start of the push can be told
    // apart.
    boolean->GameStart = false;
    const Vec3 at = Plus(player->Position(), {4, 0, 0});
    engine::SceneObject& o = Drop(*redDiamond, at);
    Frames(1);
    EXPECT_TRUE(o.Get<game::Diamond>()->FrameHooksIdle());
    Touch(o, "RoadDetections");
    // The touch is remembered for a whole second without any movement, and the diamond leaves its
    // idle state although it is only waiting.
    Seconds(1.0);
    const auto& d = *o.Get<game::Diamond>();
    EXPECT_FALSE(d.FrameHooksIdle());
    EXPECT_TRUE(d.FollowPlayer);
    EXPECT_TRUE(d.StartMove);
    EXPECT_TRUE(d.AddOnce);
    EXPECT_EQ(o.Position(), at);
    boolean->GameStart = true;
    // Six frames without a new touch: the remembered one is enough to start the push.
    Seconds(0.1);
    EXPECT_FALSE(d.AddOnce);
    ASSERT_NE(o.Get<engine::RigidBody>(), nullptr);
    // Without gravity the push stays a straight line along the up axis.
    EXPECT_EQ(o.Get<engine::RigidBody>()->GravityScale(), 0.0f);
    EXPECT_NE(o.Position(), at);
}

// Woken by the real ring: pushed along its own up axis for 0.4 s whatever the
// player's direction, then homing in at 15 units a second; the touch pays 0.15,
// leaves the sparkle and the diamond goes 0.8 s later.
TEST_F(Loot, ALevelDiamondIsPushedAlongItsUpAxisThenHomesInAndPays) {
    const float rotations[] = {0.0f, 90.0f, 180.0f, 30.0f};
    QuietBattle();
    // The level is not reset between rotations, so the expected sum grows by 0.15 with each
    // diamond.
    float expected = 0.0f;
    for (const float rotation : rotations) {
        SCOPED_TRACE(::testing::Message() << "rotation " << rotation);
        // Its up axis points away from the player: the push is never towards him.
        const float rad = rotation * 3.14159265f / 180.0f;
        // The up axis of an object turned by an angle is (-sin, cos). At 90 degrees that is (-1,
        // 0), which puts the diamond 2 units to the player's left with its up axis pointing
        // further left.
        const Vec3 away{-std::sin(rad) * 2.0f, std::cos(rad) * 2.0f, 0.0f};
        engine::SceneObject& o = Drop(*blueDiamond, Plus(player->Position(), away), rotation);
        const engine::Ref<engine::SceneObject> ref = &o;
        const auto& d = *o.Get<game::Diamond>();
        int frames = 0;
        while (d.AddOnce && frames++ < 10) Frames(1);
        // The ring on the player has to reach a diamond 2 units away within ten frames; no touch
        // is simulated here.
        ASSERT_FALSE(d.AddOnce);
        EXPECT_TRUE(d.FollowPlayer);
        const double pushed = scene.Time().time;
        const Vec3 from = o.Position();
        while (d.StartMove && scene.Time().time - pushed < 1.0) Frames(1);
        ASSERT_FALSE(d.StartMove);
        EXPECT_NEAR(scene.Time().time - pushed, 0.4, 0.05);
        const Vec3 to = o.Position();
        const engine::Vec2 up = o.Up();
        const float moved = Distance(to, from);
        // 0.8 to 1.6 units in 0.4 s is an average of 2 to 4 units a second. The range is wide
        // because the push is carried out by the physics, whose steps do not line up with the
        // frames.
        EXPECT_GT(moved, 0.8f);
        EXPECT_LT(moved, 1.6f);
        // The distance covered along the up axis divided by the whole distance is the cosine of
        // the angle between them; 1 means the diamond did not drift sideways.
        EXPECT_NEAR(((to.x - from.x) * up.x + (to.y - from.y) * up.y) / moved, 1.0f, 1e-3f);

        // Homing: closer by up to 15 units a second (less the drift the push left).
        const float gap = Distance(o.Position(), player->Position());
        Frames(1);
        const float closer = gap - Distance(o.Position(), player->Position());
        EXPECT_GT(closer, 0.0f);
        // One frame of homing covers at most 15/60 = 0.25 units. What is left of the push points
        // away from the player and can take off up to 7 * 0.02 = 0.14, which leaves at least 0.11.
        EXPECT_LE(closer, 15.0f / 60.0f + 1e-4f);
        EXPECT_GT(closer, 15.0f / 60.0f - 7.0f * 0.02f);  // one physics step of drift at most

        // Counted before the touch, since sparkles of earlier rotations may still be alive.
        const size_t sparkles = ClonesOf("PickupFlash");
        while (hub->ValureLevel == expected && scene.Time().time - pushed < 3.0) Frames(1);
        expected += 0.15f;
        // Exact float equality holds because the test adds the same 0.15f in the same order as the
        // payments arrive.
        ASSERT_EQ(hub->ValureLevel, expected);
        const double touched = scene.Time().time;
        EXPECT_EQ(ClonesOf("PickupFlash"), sparkles + 1);
        while (!Gone(ref) && scene.Time().time - touched < 2.0) Frames(1);
        EXPECT_NEAR(scene.Time().time - touched, 0.8, 1.0 / 30.0);
        EXPECT_EQ(hub->ValureLevel, expected);
    }
}

TEST_F(Loot, LevelDiamondsAddFifteenHundredthsEachAndPayOnlyOnce) {
    const struct {
        int diamonds;
        int touchesEach;
    } cases[] = {{1, 1}, {1, 2}, {3, 1}, {4, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.diamonds << " diamonds, " << c.touchesEach << " touches each");
        if (!flow->MapReady) QuietBattle();
        // Starts each case from zero, so that the sum below can be compared without the earlier
        // cases' payments.
        hub->ValureLevel = 0.0f;
        std::vector<engine::SceneObject*> drops;
        for (int i = 0; i < c.diamonds; ++i)
            drops.push_back(
                &Drop(i % 2 ? *redDiamond : *blueDiamond, Plus(player->Position(), {8.0f, 2.0f * i, 0})));
        Frames(1);
        // Summed one diamond at a time instead of multiplied: 3 * 0.15f may round differently from
        // three additions, and the comparison is exact.
        float expected = 0.0f;
        for (engine::SceneObject* o : drops) {
            // The contact is not ended between touches, so the second and third arrive in the same
            // frame, before the diamond had a chance to leave.
            for (int t = 0; t < c.touchesEach; ++t) Touch(*o, "Player");
            expected += 0.15f;
        }
        EXPECT_EQ(hub->ValureLevel, expected);
        Frames(1);
        EXPECT_EQ(hub->ValureLevel, expected);
        // Longer than the 0.8 s a collected diamond stays, so no clone may be left for the next
        // case.
        Seconds(1.0);
        EXPECT_EQ(ClonesOf("BlueDiamond") + ClonesOf("RedDiamond"), 0u);
    }
}

// ---------------------------------------------------------------- gem diamonds

TEST_F(Loot, AGemDiamondHomesInAfterThreeSecondsAndVanishesOneSecondLater) {
    const struct {
        bool workOn;
        bool homes;
    } cases[] = {{true, true}, {false, false}};
    QuietBattle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.workOn ? "WorkOn" : "not WorkOn");
        // Too far to be reached in its one second of homing.
        const Vec3 at = Plus(player->Position(), {0.0f, 15.0f, 0.0f});
        engine::SceneObject& o = Drop(*greenDiamond, at);
        o.Get<game::DiamondVip>()->WorkOn = c.workOn;
        const engine::Ref<engine::SceneObject> ref = &o;
        // The three seconds run from the first frame and not from the drop, so the clock is read
        // after it.
        Frames(1);  // its first frame
        const double born = scene.Time().time;
        // Negative means not seen. Without WorkOn both must still be negative after the 5 s, a
        // second more than the full life of a homing gem.
        double homing = -1.0, gone = -1.0;
        while (scene.Time().time - born < 5.0) {
            Frames(1);
            // Asked before MoveOn is read, because o is no longer valid once the gem has gone.
            if (Gone(ref)) {
                gone = scene.Time().time;
                break;
            }
            if (homing < 0 && o.Get<game::DiamondVip>()->MoveOn) homing = scene.Time().time;
        }
        if (c.homes) {
            // A frame and a half of tolerance, as the change is noticed only at a frame's end.
            EXPECT_NEAR(homing - born, 3.0, 1.5 / 60.0);
            EXPECT_NEAR(gone - born, 4.0, 1.5 / 60.0);
        } else {
            EXPECT_LT(homing, 0.0);
            EXPECT_LT(gone, 0.0);
            EXPECT_EQ(o.Position(), at);
            // A gem with WorkOn clear does not vanish by itself, so the test has to take it out.
            scene.Destroy(&o);
            Frames(1);
        }
        // Running out of time pays nothing, green or not.
        EXPECT_EQ(counters->GemsInt, 0);
    }
}

TEST_F(Loot, AGemDiamondPaysItsDrawAndAGreenOneAGem) {
    const struct {
        bool green;
        bool beforeFirstFrame;  // touched before its first frame: the draw is still 0
        int touches;
    } cases[] = {{true, false, 1}, {false, false, 1}, {true, true, 1}, {true, false, 2}, {false, false, 3}};
    store->SetInt("gems", 2);
    QuietBattle();
    int gems = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.green ? "green" : "plain") << (c.beforeFirstFrame ? ", unstarted" : "") << ", "
                     << c.touches << " touches");
        engine::SceneObject& o = Drop(*greenDiamond, Plus(player->Position(), {0.0f, 15.0f, 0.0f}));
        auto& vip = *o.Get<game::DiamondVip>();
        vip.Green = c.green;
        const engine::Ref<engine::SceneObject> ref = &o;
        // Enough frames for the draw to be made, while the gem is still far from its three seconds
        // and stands where it was dropped.
        if (!c.beforeFirstFrame) Frames(3);
        const float level = hub->ValureLevel;
        // Read before the touch. The draw may come out as 0 or 1, so the test takes the value as
        // found and checks that exactly this much is paid.
        const int32_t draw = vip.Checking;
        EXPECT_TRUE(draw == 0 || draw == 1);
        if (c.beforeFirstFrame) {
            EXPECT_EQ(draw, 0);
        }
        for (int t = 0; t < c.touches; ++t) Touch(o, "Player");
        // The gem is paid for the colour alone: once however many touches there are, and also when
        // the draw is 0.
        if (c.green) ++gems;
        EXPECT_EQ(hub->ValureLevel, level + static_cast<float>(draw));
        EXPECT_EQ(counters->GemsInt, gems);
        EXPECT_EQ(store->GetInt("gems"), gems);
        // Gone right after the one-frame screen flash.
        Frames(1);
        EXPECT_TRUE(screenFlash->ActiveSelf());
        EXPECT_FALSE(Gone(ref));
        Frames(1);
        EXPECT_FALSE(screenFlash->ActiveSelf());
        EXPECT_TRUE(Gone(ref));
        EXPECT_EQ(hub->ValureLevel, level + static_cast<float>(draw));
        EXPECT_EQ(counters->GemsInt, gems);
    }
}

// A coin and a green gem at the counters' ceiling leave them there, in
// memory, on the labels' source and in the store.
TEST_F(Loot, PickupsAtTheCeilingLeaveTheCountersThere) {
    // Coins start at the ceiling and gems one below it. The first round's gem still counts and
    // reaches the ceiling; the second round's has to be held there like both coins.
    store->SetInt("coins", game::kCounterCeiling);
    store->SetInt("gems", game::kCounterCeiling - 1);
    QuietBattle();
    hub->CurrentCurrency = game::kCounterCeiling;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        engine::SceneObject& c = Drop(*coin, Plus(player->Position(), {6, 6, 0}));
        engine::SceneObject& g = Drop(*greenDiamond, Plus(player->Position(), {0.0f, 15.0f, 0.0f}));
        g.Get<game::DiamondVip>()->Green = true;
        Frames(1);
        Touch(c, "Player");
        Touch(g, "Player");
        EXPECT_EQ(counters->CoinsInt, game::kCounterCeiling);
        EXPECT_EQ(counters->GemsInt, game::kCounterCeiling);
        EXPECT_EQ(hub->CurrentCurrency, game::kCounterCeiling);
        EXPECT_EQ(store->GetInt("coins"), game::kCounterCeiling);
        EXPECT_EQ(store->GetInt("gems"), game::kCounterCeiling);
        // Lets the touched coin run out its last second before the next round drops another.
        Seconds(1.1);
    }
}

TEST_F(Loot, AGemDiamondWithoutAMapInPlayVanishesOnItsFirstFrame) {
    Frames(1);
    // QuietBattle is left out on purpose here, and this makes sure the fixture alone does not put
    // a map in play.
    ASSERT_FALSE(flow->MapReady);
    const engine::Ref<engine::SceneObject> ref = &Drop(*greenDiamond, {1, 1, 0});
    Frames(1);
    EXPECT_TRUE(Gone(ref));
}

// ---------------------------------------------------------------- effects

TEST_F(Loot, DestroyItemsTiltsByOneTo179DegreesAndRemovesAfterItsTime) {
    const struct {
        float time;
        float rotation;
    } cases[] = {{0.3f, 0.0f}, {0.3f, 45.0f}, {0.5f, -20.0f}, {0.1f, 170.0f}};
    Frames(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "time " << c.time << ", rotation " << c.rotation);
        std::vector<engine::Ref<engine::SceneObject>> effects;
        // The tilt varies from object to object, so each case looks at twelve of them to make a
        // value outside the range likely to show.
        for (int i = 0; i < 12; ++i) {
            engine::SceneObject& o = scene.Clone(*sparkle, {0, 0, 0}, c.rotation);
            // Set before the first frame, from which the lifetime is measured below.
            o.Get<game::DestroyItems>()->time = c.time;
            effects.emplace_back(&o);
        }
        Frames(1);
        const double born = scene.Time().time;
        for (const auto& e : effects) {
            // A plain difference works only while Rotation() does not wrap: from 170 degrees the
            // tilted angle can reach 349, which would otherwise come back negative.
            const float tilt = e->Rotation() - c.rotation;
            EXPECT_GE(tilt, 1.0f);
            EXPECT_LE(tilt, 179.0f);
            // The tilt is a whole number of degrees. The starting angles are whole too, so the
            // difference is exact in a float.
            EXPECT_EQ(tilt, std::round(tilt));
        }
        while (!Gone(effects.front()) && scene.Time().time - born < 2.0) Frames(1);
        EXPECT_NEAR(scene.Time().time - born, c.time, 1.5 / 60.0);
        // The loop above watches the first effect only; the others have the same time and must
        // have gone with it.
        for (const auto& e : effects) EXPECT_TRUE(Gone(e));
    }
}

TEST_F(Loot, DestroyItemsStartsWithAThirdOfASecond) {
    EXPECT_EQ(game::DestroyItems{}.time, 0.3f);
}

// ---------------------------------------------------------------- the shipped scenes

class ShippedLoot : public test::GameSceneTest {
protected:
    ShippedLoot() : GameSceneTest(5) {}
    // gtest's fatal assertions need a void function, so a missing name is recorded as a failure
    // and the first template stands in. The caller gets a valid reference and goes on to report
    // its other mismatches.
    engine::SceneObject& Template(const std::string& name) {
        engine::SceneObject* t = scene.Template(name);
        if (!t) ADD_FAILURE() << "no template " << name;
        return t ? *t : *scene.Templates().front();
    }
    // An object without a collider counts as no trigger, so callers need no null check of their
    // own.
    static bool Trigger(const engine::SceneObject& o) {
        const auto* c = o.Get<engine::Collider>();
        return c && c->IsTrigger();
    }
    void Seconds(double seconds) { test::RunSeconds(scene, seconds, 1.0 / 60.0); }
};

TEST_F(ShippedLoot, TheTemplatesCarryThePickupsAndThePlayerHisRingAndContacts) {
    for (const char* name : {"BlueDiamond", "RedDiamond"}) {
        SCOPED_TRACE(name);
        engine::SceneObject& t = Template(name);
        EXPECT_EQ(t.Tag(), "Diamond");
        ASSERT_NE(t.Get<game::Diamond>(), nullptr);
        // Compares addresses: the diamond must point at this very template, not at another object
        // of the same name.
        EXPECT_EQ(t.Get<game::Diamond>()->Flasher.Get(), &Template("PickupFlash"));
        EXPECT_TRUE(Trigger(t));
        EXPECT_NE(t.Get<engine::AudioSource>(), nullptr);
        EXPECT_EQ(t.Get<engine::RigidBody>(), nullptr);  // added when the ring wakes it
    }
    engine::SceneObject& green = Template("GreenDiamond");
    EXPECT_EQ(green.Tag(), "Diamond");
    ASSERT_NE(green.Get<game::DiamondVip>(), nullptr);
    EXPECT_TRUE(green.Get<game::DiamondVip>()->Green);
    EXPECT_TRUE(Trigger(green));
    engine::SceneObject& coin = Template("Coin");
    EXPECT_NE(coin.Get<game::CoinsManager>(), nullptr);
    EXPECT_TRUE(Trigger(coin));
    EXPECT_NE(coin.Get<engine::AudioSource>(), nullptr);
    EXPECT_NE(Template("PickupFlash").Get<game::DestroyItems>(), nullptr);
    EXPECT_NE(Template("PlayerBlood").Get<game::DestroyEffect>(), nullptr);

    // The enemies drop these very templates.
    for (const char* enemy : {"Zombie", "Monster"}) {
        const auto* e = Template(enemy).Get<game::EnemyManager>();
        ASSERT_NE(e, nullptr) << enemy;
        EXPECT_EQ(e->BlueDiamond.Get(), &Template("BlueDiamond"));
        EXPECT_EQ(e->RedDiamond.Get(), &Template("RedDiamond"));
        EXPECT_EQ(e->GreenDiamond.Get(), &Template("GreenDiamond"));
    }

    // The arena's zones and coins.
    engine::SceneObject& arena = Template("Arena");
    for (const char* zone : {"ZoneZombie", "ZoneMonsters"}) {
        const engine::SceneObject* z = arena.FindChild(zone);
        ASSERT_NE(z, nullptr) << zone;
        EXPECT_EQ(z->Tag(), zone);
        EXPECT_TRUE(Trigger(*z));
    }
    const engine::SceneObject* coins = arena.FindChild("Coins");
    ASSERT_NE(coins, nullptr);
    // With no children the loop below would check nothing and still pass.
    EXPECT_GT(coins->ChildCount(), 0u);
    for (size_t i = 0; i < coins->ChildCount(); ++i)
        EXPECT_NE(coins->Child(i)->Get<game::CoinsManager>(), nullptr);

    engine::SceneObject* player = scene.FindPath("World/Player");
    ASSERT_NE(player, nullptr);
    const auto* contacts = player->Get<game::ManagerEnemys>();
    ASSERT_NE(contacts, nullptr);
    EXPECT_EQ(contacts->ManagerSpawn.Get(),
              scene.FindPath("Spawners/ZombieSpawner")->Get<game::SpawenManager>());
    EXPECT_EQ(contacts->Monsters.Get(),
              scene.FindPath("Spawners/MonsterSpawner")->Get<game::SpawenManager>());
    EXPECT_EQ(contacts->Blooding.Get(), &Template("PlayerBlood"));
    EXPECT_EQ(contacts->ManagerMec.Get(), scene.FindPath("UI")->Get<game::ManagerMecanique>());
    const engine::SceneObject* ring = player->FindChild("RoadDetections");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->Tag(), "RoadDetections");
    EXPECT_TRUE(Trigger(*ring));
    // Its own body: the ring's touches must not reach the player's contact hooks.
    ASSERT_NE(ring->Get<engine::RigidBody>(), nullptr);
    EXPECT_EQ(ring->Get<engine::RigidBody>()->Kind(), engine::BodyKind::Kinematic);
    // gtest evaluates the streamed part only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(assets.Errors().empty()) << assets.Errors().front();
}

// In the shipped battle a blue diamond two units below the soldier is woken
// by his ring, pushed up onto him and collected.
TEST_F(ShippedLoot, ADiamondBesideTheSoldierIsWokenCollectedAndScored) {
    Seconds(0.1);
    scene.FindPath("Canvas/MainMenu/Play")->Get<engine::Button>()->Click();
    // Pressing Play does not start the battle at once; the level comes in 0.7 s earlier, so a
    // second is allowed before GameStart is checked.
    Seconds(1.0);
    ASSERT_TRUE(scene.FindPath("Controller")->Get<game::BooleanManager>()->GameStart);
    engine::SceneObject& player = *scene.FindPath("World/Player");
    const engine::Vec3 at = player.Position();
    // Below the player and not rotated, so its up axis points at him and the push already carries
    // it closer, unlike in the fixture test where it leads away.
    engine::SceneObject& d = scene.Clone(Template("BlueDiamond"), {at.x, at.y - 2.0f, 0.0f}, 0.0f);
    const auto* hub = scene.FindPath("GameManager")->Get<game::GameManager>();
    const float before = hub->ValureLevel;
    Seconds(0.2);
    EXPECT_TRUE(d.Get<game::Diamond>()->FollowPlayer);
    // Covers the 0.4 s push and the homing at 15 units a second, with time to spare for a player
    // who moves.
    Seconds(1.5);
    // At least 0.15 instead of exactly that, because this is a running battle in which other
    // pickups may add to the level.
    EXPECT_GE(hub->ValureLevel, before + 0.15f);
    EXPECT_GT(store->GetFloat("Score"), 0.0f);
}

}  // namespace
