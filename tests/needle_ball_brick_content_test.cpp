// The needle, the football and the brick wall as the game ships them
// (content/scenes): launchers riding with the player, templates enemies die
// of, the free ball with its kick zones around the player, and each weapon,
// switched on through the catalogue in a battle, killing what comes near.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/game_manager.h"
#include "game_types.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/host/adverts.h"
#include "platform/physics/physics.h"
#include "platform/render/assets.h"
#include "platform/render/sprite.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui_button.h"
#include "shared/tether.h"
#include "support/game_scene.h"
#include "support/probe.h"
#include "weapons/add_ball_force.h"
#include "weapons/aigule.h"
#include "weapons/aigule_manager.h"
#include "weapons/ball_manager.h"
#include "weapons/brick.h"
#include "weapons/brick_manager.h"
#include "weapons/sprite_weapons.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

class ArsenalContent : public test::GameSceneTest {
protected:
    ArsenalContent() : GameSceneTest(5) {}
    void ExpectTetheredToThePlayer(engine::SceneObject& o) {
        auto* tether = o.Get<game::Tether>();
        ASSERT_NE(tether, nullptr) << o.Path();
        EXPECT_EQ(tether->Target.Get(), &At("World/Player")) << o.Path();
    }
    // A template that moves by itself or by code and touches enemies as a trigger.
    template <class Collider>
    void ExpectTriggerProjectile(const engine::SceneObject& t) {
        EXPECT_TRUE(t.IsTemplate()) << t.Name();
        auto* body = t.Get<engine::RigidBody>();
        ASSERT_NE(body, nullptr) << t.Name();
        // Enemies have kinematic bodies: only a dynamic one on this side makes contacts.
        EXPECT_EQ(body->Kind(), engine::BodyKind::Dynamic) << t.Name();
        EXPECT_EQ(body->GravityScale(), 0.0f) << t.Name();
        auto* collider = t.Get<Collider>();
        ASSERT_NE(collider, nullptr) << t.Name();
        EXPECT_TRUE(collider->IsTrigger()) << t.Name();
        ASSERT_NE(t.Get<engine::SpriteRenderer>(), nullptr) << t.Name();
        EXPECT_NE(t.Get<engine::SpriteRenderer>()->sprite.Get(), nullptr) << t.Name();
    }
    game::SpriteWeapons& Catalogue() { return *At("Weapons").Get<game::SpriteWeapons>(); }
    // Main menu, PLAY, and the battle runs; the player's own shot is kept out of it.
    game::GameManager& StartBattle() {
        scene.RunFrame(kDt);
        scene.RunFrame(kDt);
        At("Canvas/MainMenu/Play").Get<engine::Button>()->Click();
        test::RunSeconds(scene, 1.0, kDt);
        auto& hub = *At("GameManager").Get<game::GameManager>();
        EXPECT_TRUE(hub.GameStart);
        hub.AvailabelWeapon = false;
        return hub;
    }
};

TEST_F(ArsenalContent, TheNeedleLauncherRidesWithThePlayerAndReleasesHomingNeedles) {
    engine::SceneObject& aguel = At("World/Arsenal/Aguel");
    EXPECT_EQ(Catalogue().Aguel.Get(), &aguel);
    EXPECT_FALSE(aguel.ActiveSelf());
    ExpectTetheredToThePlayer(aguel);
    auto* launcher = aguel.Get<game::AiguleManager>();
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->ContainerAigule.Get(), &At("World/Needles"));
    ASSERT_NE(launcher->Aigule.Get(), nullptr);
    const engine::SceneObject& needle = *launcher->Aigule;
    EXPECT_NE(needle.Get<game::aigule>(), nullptr);
    // A piercing shot like the player's bolt: enemies die of "Bolt" with a red hit number.
    EXPECT_EQ(needle.Tag(), "Bolt");
    ExpectTriggerProjectile<engine::CircleCollider>(needle);
}

TEST_F(ArsenalContent, TheFootballIsAFreeBodyWithKickZonesAroundThePlayerThatSendItBack) {
    engine::SceneObject& ball = At("World/Arsenal/Ball");
    EXPECT_EQ(Catalogue().Ball.Get(), &ball);
    EXPECT_FALSE(ball.ActiveSelf());
    EXPECT_EQ(ball.Get<game::Tether>(), nullptr);
    EXPECT_EQ(ball.Get<engine::RigidBody>(), nullptr);  // a plain holder: nothing moves or turns it

    engine::SceneObject& football = At("World/Arsenal/Ball/Football");
    EXPECT_EQ(football.Tag(), "ball");  // what enemies die of and the zones kick
    EXPECT_NE(football.Get<game::ballManager>(), nullptr);
    EXPECT_EQ(football.Get<game::Tether>(), nullptr);
    auto* body = football.Get<engine::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->Kind(), engine::BodyKind::Dynamic);
    EXPECT_EQ(body->GravityScale(), 0.0f);
    EXPECT_EQ(body->LinearDrag(), 0.0f);  // it keeps its speed
    EXPECT_GT(body->Mass(), 0.0f);
    auto* collider = football.Get<engine::CircleCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_FALSE(collider->IsTrigger());  // bounces off walls; enemies, being triggers, still feel it
    EXPECT_NE(football.Get<engine::SpriteRenderer>()->sprite.Get(), nullptr);

    engine::SceneObject& kicks = At("World/Arsenal/Ball/Kicks");
    ExpectTetheredToThePlayer(kicks);
    const float kickSpeed = game::AddBallForce::kKick * 0.02f / body->Mass();
    EXPECT_GT(kickSpeed, 3.0f);
    EXPECT_LT(kickSpeed, 10.0f);
    // Each zone is the whole arena beyond one line around the player, and
    // kicks the ball back towards him when it crosses that line outwards.
    // Lines follow each other every few units on every side, so a ball the
    // player has left behind is kicked after him again as he walks on.
    std::map<std::pair<int, int>, std::vector<float>> lines;  // by kick direction: distances of the lines
    for (size_t i = 0; i < kicks.ChildCount(); ++i) {
        const engine::SceneObject& zone = *kicks.Child(i);
        SCOPED_TRACE(zone.Name());
        auto* kick = zone.Get<game::AddBallForce>();
        ASSERT_NE(kick, nullptr);
        EXPECT_EQ(kick->Ball.Get(), &football);
        auto* box = zone.Get<engine::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->IsTrigger());
        engine::Vec2 k;
        if (kick->Left) k -= zone.Right();
        if (kick->Right) k += zone.Right();
        if (kick->Up) k += zone.Up();
        if (kick->Down) k -= zone.Up();
        ASSERT_GT(k.Magnitude(), 0.5f);
        const engine::Vec3 o = zone.LocalPosition();
        const float away = engine::Vec2{o.x, o.y}.Magnitude();
        const engine::Vec2 unit = k / k.Magnitude();
        EXPECT_NEAR(unit.x * o.x + unit.y * o.y, -away, 1e-4f);  // straight back at the player
        const bool sideways = std::abs(o.x) > 0;
        const float depth = sideways ? box->Size().x : box->Size().y;
        const float across = sideways ? box->Size().y : box->Size().x;
        // From anywhere in the arena (25 by 41) the ball beyond the line is inside it.
        EXPECT_GT(away + depth / 2, sideways ? 25.0f : 41.0f);
        EXPECT_GE(across, 2 * (sideways ? 41.0f : 25.0f));
        lines[{int(std::lround(unit.x)), int(std::lround(unit.y))}].push_back(away - depth / 2);
    }
    ASSERT_EQ(lines.size(), 4u);
    for (auto& [direction, at] : lines) {
        SCOPED_TRACE(testing::Message() << direction.first << "," << direction.second);
        std::sort(at.begin(), at.end());
        const bool sideways = direction.first != 0;
        // The first line within sight (the camera shows 5 by 8.9 units either way), clear of the player.
        EXPECT_GT(at.front(), 2.5f);
        EXPECT_LT(at.front(), sideways ? 5.0f : 8.89f);
        for (size_t i = 1; i < at.size(); ++i) EXPECT_LE(at[i] - at[i - 1], 5.0f);
        EXPECT_GE(at.back() + 5.0f, sideways ? 25.0f : 41.0f);  // the last one before any wall
    }
}

TEST_F(ArsenalContent, TheBrickWallRidesWithThePlayerAndThrowsBricksFourWays) {
    engine::SceneObject& wall = At("World/Arsenal/BrikWall");
    EXPECT_EQ(Catalogue().BrikWall.Get(), &wall);
    EXPECT_FALSE(wall.ActiveSelf());
    ExpectTetheredToThePlayer(wall);
    ASSERT_EQ(wall.ChildCount(), 4u);
    std::set<int> turns;
    for (size_t i = 0; i < wall.ChildCount(); ++i) {
        const engine::SceneObject& side = *wall.Child(i);
        SCOPED_TRACE(side.Name());
        EXPECT_EQ(side.LocalPosition().x, 0.0f);
        EXPECT_EQ(side.LocalPosition().y, 0.0f);
        turns.insert(int(std::lround(side.LocalRotation())));
        auto* launcher = side.Get<game::Brick>();
        ASSERT_NE(launcher, nullptr);
        EXPECT_EQ(launcher->LocalisationBrick.Get(), &At("World/Bricks"));
        ASSERT_NE(launcher->Bricking.Get(), nullptr);
        const engine::SceneObject& brick = *launcher->Bricking;
        // A blunt hit like the ball's, but not "ball": the kick zones must not kick for a brick.
        EXPECT_EQ(brick.Tag(), "Spiner");
        ASSERT_NE(brick.Get<game::brickManager>(), nullptr);
        // Pushed once: 0.02 s of its force sends it 3 to 6 units a second.
        const float speed =
            brick.Get<game::brickManager>()->ForceAdd * 0.02f / brick.Get<engine::RigidBody>()->Mass();
        EXPECT_GT(speed, 3.0f);
        EXPECT_LT(speed, 6.0f);
        EXPECT_TRUE(brick.Get<engine::RigidBody>()->FreezeRotation());
        ExpectTriggerProjectile<engine::BoxCollider>(brick);
    }
    EXPECT_EQ(turns, (std::set<int>{0, 90, 180, 270}));  // up, left, down, right
}

TEST_F(ArsenalContent, SwitchedOnInABattleEachWeaponKillsWhatComesNear) {
    struct Case {
        const char* what;
        void (*activate)(game::SpriteWeapons&);
        const char* object;
        engine::Vec3 enemyOffset;  // from the player
        const char* shots;         // what the weapon leaves in the scene, "" for none
    };
    const Case table[] = {
        {"needle",
         [](game::SpriteWeapons& w) { w.Onaguel(); },
         "World/Arsenal/Aguel",
         {6, 6, 0},
         "Needle(Clone)"},
        {"football", [](game::SpriteWeapons& w) { w.OnBall(); }, "World/Arsenal/Ball", {0, 5, 0}, ""},
        {"brick wall",
         [](game::SpriteWeapons& w) { w.OnBrikWall(); },
         "World/Arsenal/BrikWall",
         {7, 0, 0},
         "WallBrick(Clone)"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        game::GameManager& hub = StartBattle();
        const int before = hub.CurrentKilled;
        c.activate(Catalogue());
        ASSERT_TRUE(At(c.object).ActiveInHierarchy());
        const engine::Vec3 player = At("World/Player").Position();
        engine::SceneObject* zombie = scene.Template("Zombie");
        ASSERT_NE(zombie, nullptr);
        scene.Clone(*zombie, player + c.enemyOffset, 0.0f);

        bool shotSeen = false;
        for (int i = 0; i < 4 * 60 && hub.CurrentKilled == before; ++i) {
            scene.RunFrame(kDt);
            if (*c.shots) shotSeen = shotSeen || !scene.FindAll(c.shots).empty();
            ASSERT_TRUE(scene.FindAll("Bolt(Clone)").empty());  // the player's shot stayed off
        }
        EXPECT_GE(hub.CurrentKilled - before, 1);
        if (*c.shots) {
            EXPECT_TRUE(shotSeen);
        }
    }
}

TEST_F(ArsenalContent, LaunchersPickedAgainInALaterBattleReleaseAgain) {
    struct Case {
        const char* what;
        void (*activate)(game::SpriteWeapons&);
        const char* container;
        size_t perRelease;  // clones per release (needles may already be gone: not counted)
    };
    const Case table[] = {
        {"needle", [](game::SpriteWeapons& w) { w.Onaguel(); }, "World/Needles", 0},
        {"brick wall", [](game::SpriteWeapons& w) { w.OnBrikWall(); }, "World/Bricks", 4},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        StartBattle();
        engine::SceneObject& container = At(c.container);
        // Game times at which clones appeared, over `seconds` of frames.
        auto releases = [&](double seconds) {
            std::vector<double> at;
            size_t seen = container.ChildCount();
            const double until = scene.Time().time + seconds;
            while (scene.Time().time + 1e-9 < until) {
                scene.RunFrame(kDt);
                if (container.ChildCount() > seen) at.push_back(scene.Time().time);
                seen = container.ChildCount();
            }
            return at;
        };
        for (int battle = 0; battle < 2; ++battle) {
            const size_t before = container.ChildCount();
            const double picked = scene.Time().time;
            c.activate(Catalogue());
            const std::vector<double> at = releases(1.5);
            ASSERT_EQ(at.size(), 1u) << "battle " << battle;
            EXPECT_NEAR(at[0], picked + kDt + 1.0, 1e-6) << "battle " << battle;
            if (c.perRelease) {
                EXPECT_EQ(container.ChildCount(), before + c.perRelease);
            }
            // Leaving the battle switches every weapon off: nothing more comes.
            Catalogue().DesactivateAll();
            EXPECT_TRUE(releases(12.0).empty()) << "battle " << battle;
        }
    }
}

TEST_F(ArsenalContent, TheFootballStaysNearThePlayerAsHeWalks) {
    StartBattle();
    Catalogue().OnBall();
    engine::SceneObject& player = At("World/Player");
    engine::SceneObject& football = At("World/Arsenal/Ball/Football");
    auto* body = player.Get<engine::RigidBody>();
    // He walks a long loop across the arena, wall to wall.
    struct Leg {
        engine::Vec2 velocity;
        double seconds;
    };
    const Leg legs[] = {{{3.2f, 0}, 3},   {{0, 3.2f}, 5}, {{-3.2f, 0}, 6},
                        {{0, -3.2f}, 10}, {{3.2f, 0}, 6}, {{0, 3.2f}, 5}};
    float farthest = 0.0f, fastest = 0.0f;
    int frames = 0, inSight = 0;
    for (const Leg& leg : legs) {
        for (int i = 0; i < int(leg.seconds * 60); ++i, ++frames) {
            body->SetVelocity(leg.velocity);
            scene.RunFrame(kDt);
            const engine::Vec3 d = football.Position() - player.Position();
            farthest = std::max(farthest, engine::Vec2{d.x, d.y}.Magnitude());
            fastest = std::max(fastest, football.Get<engine::RigidBody>()->Velocity().Magnitude());
            // The camera shows 5 by 8.9 units either way of him.
            if (std::abs(d.x) < 5.0f && std::abs(d.y) < 8.89f) ++inSight;
        }
    }
    EXPECT_LT(farthest, 14.0f);
    EXPECT_LT(fastest, 15.0f);
    EXPECT_GT(inSight, frames * 3 / 4);
}

}  // namespace
