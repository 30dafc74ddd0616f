// The fire launchers, the protector and the spinner blades as the game ships
// them (content/scenes): their objects ride with the player, their templates
// and the named objects they look up are there with the right tags, the
// camera widens for the spinner, and each weapon switched on in a battle
// kills enemies that walk at the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "battle/boolean_manager.h"
#include "battle/game_manager.h"
#include "enemies/destroy_effect.h"
#include "game_types.h"
#include "loot/destroy_items.h"
#include "platform/audio/audio.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/host/adverts.h"
#include "platform/physics/physics.h"
#include "platform/render/animator.h"
#include "platform/render/assets.h"
#include "platform/render/sprite.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui_button.h"
#include "player/camera_controller.h"
#include "player/rotatore_points.h"
#include "shared/tether.h"
#include "support/game_scene.h"
#include "support/probe.h"
#include "weapons/protected_green.h"
#include "weapons/ranshone.h"
#include "weapons/ranshone_manager.h"
#include "weapons/rany_route.h"
#include "weapons/spiner_manager.h"
#include "weapons/spinner_gun.h"
#include "weapons/sprite_weapons.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

class FireContent : public test::GameSceneTest {
protected:
    FireContent() : GameSceneTest(19) {}
    void SetUp() override {
        GameSceneTest::SetUp();
        weapons = At("Weapons").Get<game::SpriteWeapons>();
    }
    // A template's art is drawn, not a placeholder.
    static void ExpectArt(const engine::SceneObject& o) {
        const auto* sprite = o.Get<engine::SpriteRenderer>();
        ASSERT_NE(sprite, nullptr) << o.Name();
        ASSERT_NE(sprite->sprite.Get(), nullptr) << o.Name();
        EXPECT_FALSE(sprite->sprite->IsPlaceholder()) << o.Name();
    }
    // A fire or shield piece that kills what it touches and ends by itself.
    static void ExpectHarmfulTrigger(const engine::SceneObject& o, const char* tag) {
        EXPECT_EQ(o.Tag(), tag) << o.Name();
        const auto* collider = o.Get<engine::CircleCollider>();
        ASSERT_NE(collider, nullptr) << o.Name();
        EXPECT_TRUE(collider->IsTrigger()) << o.Name();
        EXPECT_GT(collider->Radius(), 0.3f) << o.Name();
        ExpectArt(o);
    }
    // From the menu into a running battle, the player's own shot left out.
    game::GameManager& StartBattle() {
        // Past the splash loader; the press goes to the play handler whichever tab shows.
        engine::SceneObject& splash = At("Canvas/Splash");
        for (int i = 0; i < 1200 && splash.ActiveInHierarchy(); ++i) scene.RunFrame(kDt);
        EXPECT_FALSE(splash.ActiveInHierarchy());
        At("Canvas/MainMenu/Play").Get<engine::Button>()->Click();
        auto* boolean = At("Controller").Get<game::BooleanManager>();
        for (int i = 0; i < 600 && !boolean->GameStart; ++i) scene.RunFrame(kDt);
        auto* hub = At("GameManager").Get<game::GameManager>();
        EXPECT_TRUE(hub->GameStart);
        hub->AvailabelWeapon = false;
        return *hub;
    }

    game::SpriteWeapons* weapons = nullptr;
};

TEST_F(FireContent, TheLaunchersRideWithThePlayerAndThrowProjectilesThatBurstIntoFire) {
    engine::SceneObject& player = At("World/Player");
    struct Launcher {
        const char* path;
        engine::SceneObject* catalogued;
        bool gase;
    };
    const Launcher launchers[] = {{"World/Arsenal/SalsaRanshom", weapons->SalsaRanshom.Get(), false},
                                  {"World/Arsenal/FireGase", weapons->FireGase.Get(), true}};
    for (const Launcher& l : launchers) {
        SCOPED_TRACE(l.path);
        engine::SceneObject& launcher = At(l.path);
        EXPECT_EQ(l.catalogued, &launcher);
        EXPECT_FALSE(launcher.ActiveSelf());
        ASSERT_NE(launcher.Get<game::Tether>(), nullptr);
        EXPECT_EQ(launcher.Get<game::Tether>()->Target.Get(), &player);
        auto* manager = launcher.Get<game::RanshoneManager>();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->LocalisationFrom.Get(), nullptr);
        EXPECT_EQ(manager->LocalisationFrom->Parent(), &launcher);
        ExpectArt(*manager->LocalisationFrom);
        EXPECT_EQ(manager->LocalisationRansh.Get(), &At("World/FireShots"));
        const engine::SceneObject* shot = manager->RanshonePerf.Get();
        ASSERT_NE(shot, nullptr);
        EXPECT_TRUE(shot->IsTemplate());
        ExpectArt(*shot);
        // Each launcher throws its own kind of projectile.
        const engine::SceneObject* fire = nullptr;
        if (l.gase) {
            ASSERT_EQ(shot->Get<game::ranshone>(), nullptr);
            ASSERT_NE(shot->Get<game::RanyRoute>(), nullptr);
            fire = shot->Get<game::RanyRoute>()->Fire.Get();
        } else {
            ASSERT_EQ(shot->Get<game::RanyRoute>(), nullptr);
            ASSERT_NE(shot->Get<game::ranshone>(), nullptr);
            fire = shot->Get<game::ranshone>()->Fire.Get();
        }
        ASSERT_NE(fire, nullptr);
        ExpectHarmfulTrigger(*fire, "Fire");
        ASSERT_NE(fire->Get<game::DestroyEffect>(), nullptr);
        EXPECT_GT(fire->Get<game::DestroyEffect>()->time, 0.5f);
        EXPECT_LT(fire->Get<game::DestroyEffect>()->time, 5.0f);
        ASSERT_NE(fire->Get<engine::Animator>(), nullptr);
        EXPECT_GE(fire->Get<engine::Animator>()->states.front().frames.size(), 2u);
    }

    // The objects the projectiles look up by name (found once the battle's
    // world is active).
    for (const char* path :
         {"World/FirePivot/PointFollowF", "World/FireContainer", "World/Ransha", "World/GaseBloomb"})
        EXPECT_NE(scene.FindPath(path), nullptr) << path;
    for (const char* path : {"World/Ransha", "World/GaseBloomb"}) {
        auto* source = At(path).Get<engine::AudioSource>();
        ASSERT_NE(source, nullptr) << path;
        ASSERT_NE(source->clip.Get(), nullptr) << path;
        EXPECT_FALSE(source->clip->IsPlaceholder()) << path;
        EXPECT_GT(source->clip->Length(), 0.1f) << path;
    }
    // The target point orbits the player on the plane, a few units out, so
    // the four throws of a group land round him.
    engine::SceneObject& point = At("World/FirePivot/PointFollowF");
    engine::SceneObject& pivot = *point.Parent();
    ASSERT_NE(pivot.Get<game::Tether>(), nullptr);
    EXPECT_EQ(pivot.Get<game::Tether>()->Target.Get(), &player);
    ASSERT_NE(pivot.Get<game::RotatorePoints>(), nullptr);
    EXPECT_EQ(point.LocalPosition().z, 0.0f);
    const float reach = std::hypot(point.LocalPosition().x, point.LocalPosition().y);
    EXPECT_GT(reach, 2.0f);
    EXPECT_LT(reach, 5.0f);
}

TEST_F(FireContent, TheProtectorAndTheSpinnerBladesAreWiredWithTheirTagsAndTheCameraWidensForThem) {
    engine::SceneObject& player = At("World/Player");
    engine::SceneObject& protector = At("World/Arsenal/ProtecteurGreen");
    EXPECT_EQ(weapons->ProtecteurGreen.Get(), &protector);
    EXPECT_EQ(protector.Get<game::Tether>()->Target.Get(), &player);
    auto* green = protector.Get<game::ProtectedGreen>();
    ASSERT_NE(green, nullptr);
    ASSERT_NE(green->Points.Get(), nullptr);
    // The pieces go along with the player but not under the protector, so
    // switching it off leaves them to end by their lifetime.
    EXPECT_EQ(green->Points.Get(), &At("World/ProtectorPieces"));
    EXPECT_EQ(green->Points->Get<game::Tether>()->Target.Get(), &player);
    ASSERT_NE(green->Rotatore.Get(), nullptr);
    ExpectHarmfulTrigger(*green->Rotatore, "Spiner");
    ASSERT_NE(green->Rotatore->Get<game::DestroyItems>(), nullptr);
    EXPECT_GE(green->Rotatore->Get<game::DestroyItems>()->time, 0.4f);
    EXPECT_LT(green->Rotatore->Get<game::DestroyItems>()->time, 3.0f);

    engine::SceneObject& container = At("World/Arsenal/SprineContainer");
    EXPECT_EQ(weapons->SprineContainer.Get(), &container);
    EXPECT_EQ(container.Get<game::Tether>()->Target.Get(), &player);
    EXPECT_NE(container.Get<game::SpinnerGun>(), nullptr);
    for (engine::SceneObject* blade : {weapons->SprineA.Get(), weapons->SprineB.Get()}) {
        ASSERT_NE(blade, nullptr);
        SCOPED_TRACE(blade->Name());
        EXPECT_EQ(blade->Parent(), &container);
        EXPECT_NE(blade->Get<game::SpinerManager>(), nullptr);
        ExpectHarmfulTrigger(*blade, "Spiner");
        EXPECT_GT(std::hypot(blade->LocalPosition().x, blade->LocalPosition().y),
                  1.0f);  // orbits, clear of the player
        auto* animator = blade->Get<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        for (const char* state : {"FadeOut", "FadeIn"}) {
            ASSERT_NE(animator->FindState(state), nullptr) << state;
            EXPECT_FALSE(animator->FindState(state)->loop) << state;
            EXPECT_GE(animator->FindState(state)->frames.size(), 2u) << state;
        }
        EXPECT_EQ(animator->initialState, "FadeIn");
    }
    EXPECT_NE(weapons->SprineA->Get<engine::SpriteRenderer>()->sprite.Get(),
              weapons->SprineB->Get<engine::SpriteRenderer>()->sprite.Get());

    EXPECT_EQ(At("Camera").Get<game::CameraController>()->Spinner.Get(), &container);
}

struct Kill {
    const char* what;
    void (*activate)(game::SpriteWeapons&);  // plain functions: UBSan misreads member-pointer calls
    float enemyDistance;                     // enemies start this far out, all round the player
    double seconds;
};

TEST_F(FireContent, EachWeaponSwitchedOnInABattleKillsEnemiesThatWalkAtThePlayer) {
    const Kill table[] = {
        // Fires land a few units out: these enemies walk into them as they burn.
        {"Fire Cup", [](game::SpriteWeapons& w) { w.OnSalsaRanshon(); }, 8.5f, 6.0},
        {"Fire Gase", [](game::SpriteWeapons& w) { w.OnFireGase(); }, 8.5f, 6.0},
        {"Protecteur Zz", [](game::SpriteWeapons& w) { w.OnProtecteurGreen(); }, 4.0f, 3.0},
        {"Springing H1A", [](game::SpriteWeapons& w) { w.OnSprineA(); }, 4.0f, 3.0},
        {"Protecteur H1B", [](game::SpriteWeapons& w) { w.OnSprineB(); }, 4.0f, 3.0},
    };
    game::GameManager& hub = StartBattle();
    engine::SceneObject* zombie = scene.Template("Zombie");
    ASSERT_NE(zombie, nullptr);
    for (const Kill& k : table) {
        SCOPED_TRACE(k.what);
        weapons->DesactivateAll();
        hub.Health = 100.0f;
        for (engine::SceneObject* e : scene.FindAllWithTag("Enemy")) scene.Destroy(e);
        scene.RunFrame(kDt);
        const int before = hub.CurrentKilled;

        k.activate(*weapons);
        const engine::Vec3 player = At("World/Player").Position();
        for (int n = 0; n < 16; ++n) {
            const float a = static_cast<float>(n) * 0.392699f;
            scene.Clone(
                *zombie,
                {player.x + k.enemyDistance * std::cos(a), player.y + k.enemyDistance * std::sin(a), 0.0f},
                0.0f);
        }
        test::RunSeconds(scene, k.seconds, kDt);
        EXPECT_GE(hub.CurrentKilled - before, 1);
    }
}

TEST_F(FireContent, SwitchedOffOnLeavingABattleTheLauncherThrowsAgainWhenChosenAgain) {
    StartBattle();
    weapons->OnSalsaRanshon();
    engine::SceneObject& shots = At("World/FireShots");
    size_t most = 0;
    for (int i = 0; i < 150; ++i) {
        scene.RunFrame(kDt);
        most = std::max(most, shots.ChildCount());
    }
    EXPECT_EQ(most, 4u);
    weapons->DesactivateAll();
    test::RunSeconds(scene, 3.0, kDt);
    EXPECT_EQ(shots.ChildCount(), 0u);  // the last group has burst, no new one came

    weapons->OnSalsaRanshon();
    most = 0;
    for (int i = 0; i < 150; ++i) {
        scene.RunFrame(kDt);
        most = std::max(most, shots.ChildCount());
    }
    EXPECT_EQ(most, 4u);
}

TEST_F(FireContent, ProtectorPiecesLeftWhenTheProtectorIsSwitchedOffStillEnd) {
    StartBattle();
    weapons->OnProtecteurGreen();
    engine::SceneObject& pieces = At("World/ProtectorPieces");
    test::RunSeconds(scene, 1.0, kDt);
    ASSERT_GE(pieces.ChildCount(), 2u);
    weapons->DesactivateAll();
    test::RunSeconds(scene, 2.0, kDt);
    EXPECT_EQ(pieces.ChildCount(), 0u);
    weapons->OnProtecteurGreen();
    test::RunSeconds(scene, 1.0, kDt);
    EXPECT_GE(pieces.ChildCount(), 2u);
}

}  // namespace
