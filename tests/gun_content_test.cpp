// The M45-7A as the game ships it (content/scenes): the gun's object, its
// muzzles and target points, the six bullet templates and their container
// are wired together, the joystick turns and mirrors it, and switched on in
// a battle it kills what walks into its fire.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "battle/game_manager.h"
#include "battle/ui_manager.h"
#include "game_types.h"
#include "platform/audio/audio.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/host/adverts.h"
#include "platform/physics/physics.h"
#include "platform/render/assets.h"
#include "platform/render/sprite.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui_button.h"
#include "player/joystick_manager.h"
#include "player/movement_joystick.h"
#include "shared/tether.h"
#include "support/game_scene.h"
#include "support/probe.h"
#include "weapons/gun_bullte.h"
#include "weapons/gun_manager.h"
#include "weapons/sprite_weapons.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

class GunContent : public test::GameSceneTest {
protected:
    GunContent() : GameSceneTest(11) {}
};

// Looks only at the references stored in the scene and runs no frame, so a failure here points at
// content and not at behaviour in play.
TEST_F(GunContent, TheGunIsWiredToItsMuzzlesTemplatesTargetsAndThePlayer) {
    engine::SceneObject& gun = At("World/Arsenal/Gun");
    // The gun starts switched off in the scene; the battle test below turns it on through OnGun.
    EXPECT_FALSE(gun.ActiveSelf());
    EXPECT_EQ(At("Weapons").Get<game::SpriteWeapons>()->Gun.Get(), &gun);
    auto* manager = gun.Get<game::GunManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->Audio.Get(), nullptr);
    EXPECT_NE(manager->Audio->clip.Get(), nullptr);
    EXPECT_EQ(manager->ContainerBolt.Get(), &At("World/GunBullets"));
    ASSERT_NE(gun.Get<game::Tether>(), nullptr);
    EXPECT_EQ(gun.Get<game::Tether>()->Target.Get(), &At("World/Player"));
    EXPECT_NE(gun.Get<engine::SpriteRenderer>()->sprite.Get(), nullptr);
    // The joystick turns the gun and the player's facing mirrors it.
    EXPECT_EQ(At("Canvas/GamePlay/Joystick").Get<game::movementJoystick>()->Gun.Get(), &gun);
    EXPECT_EQ(At("World/Player").Get<game::JoystickManager>()->Gun.Get(), &gun);

    // Pointers to the references themselves, so entry n of this array pairs with entry n of the
    // templates and a missing one is reported by its index.
    const engine::Ref<engine::SceneObject>* muzzles[] = {&manager->Pos0, &manager->Pos1, &manager->Pos2,
                                                         &manager->Pos3, &manager->Pos4, &manager->Pos5};
    const engine::Ref<engine::SceneObject>* templates[] = {&manager->Bullet0, &manager->Bullet1,
                                                           &manager->Bullet2, &manager->Bullet3,
                                                           &manager->Bullet4, &manager->Bullet5};
    // Gathers the target name behind each flag that is set. Duplicates collapse, so the size at
    // the end tells whether two templates share a target.
    std::set<std::string> aimed;
    for (int n = 0; n < 6; ++n) {
        ASSERT_NE(muzzles[n]->Get(), nullptr) << n;
        EXPECT_EQ((*muzzles[n])->Parent(), &gun) << n;
        const engine::SceneObject* t = templates[n]->Get();
        ASSERT_NE(t, nullptr) << n;
        EXPECT_TRUE(t->IsTemplate()) << n;
        EXPECT_EQ(t->Tag(), "Bolt") << n;  // a tag enemies die of
        auto* bullet = t->Get<game::GunBullte>();
        ASSERT_NE(bullet, nullptr) << n;
        // Listed in the order of kTargetNames: flags[f] belongs to name f, so Sec1 goes with the
        // first name.
        const bool flags[] = {bullet->Sec1, bullet->Sec2, bullet->Sec3,
                              bullet->Sec4, bullet->Sec5, bullet->Sec6};
        int set = 0;
        for (int f = 0; f < 6; ++f)
            if (flags[f]) ++set, aimed.insert(std::string(game::GunBullte::kTargetNames[f]));
        // With two flags set the later one would win, and with none the bullet would keep whatever
        // reference its template holds.
        EXPECT_EQ(set, 1) << n;
        auto* body = t->Get<engine::RigidBody>();
        ASSERT_NE(body, nullptr) << n;
        EXPECT_EQ(body->Kind(), engine::BodyKind::Dynamic) << n;
        EXPECT_EQ(body->GravityScale(), 0.0f) << n;
        auto* collider = t->Get<engine::CircleCollider>();
        ASSERT_NE(collider, nullptr) << n;
        EXPECT_TRUE(collider->IsTrigger()) << n;
        EXPECT_NE(t->Get<engine::SpriteRenderer>()->sprite.Get(), nullptr) << n;
    }
    EXPECT_EQ(aimed.size(), 6u);  // six bullets, six different points

    // The target points ride on the gun, ahead of it, fanned out across its aim.
    float left = 0.0f, right = 0.0f;
    for (std::string_view name : game::GunBullte::kTargetNames) {
        engine::SceneObject* point = gun.FindChild(name);
        // The lookup needs the exact name, and some names end in a blank; the quotes in the
        // message make that visible.
        ASSERT_NE(point, nullptr) << '"' << name << '"';
        const engine::Vec3 local = point->LocalPosition();
        // A bullet stays in its plane, so it would never arrive at a point off it and would hang
        // there until its lifetime ran out.
        EXPECT_EQ(local.z, 0.0f) << name;
        // Local distance times the gun's scale gives the distance in the world: 14 local units at
        // scale 0.5 are 7. The y scale is used because mirroring turns the x scale negative.
        const float reach = std::hypot(local.x, local.y) * gun.LocalScale().y;
        EXPECT_GT(reach, 5.0f) << name;
        // At seven units a second, ten units take about 1.4 s, well inside a bullet's four
        // seconds.
        EXPECT_LT(reach, 10.0f) << name;
        EXPECT_GT(local.y, 0.0f) << name;
        left = std::min(left, local.x);
        right = std::max(right, local.x);
    }
    // Both extremes began at zero, so these two checks pass only if at least one point lies on
    // each side of the aim.
    EXPECT_LT(left, 0.0f);
    EXPECT_GT(right, 0.0f);
}

TEST_F(GunContent, SwitchedOnInABattleTheGunKillsEnemiesInFrontOfThePlayer) {
    scene.RunFrame(kDt);
    scene.RunFrame(kDt);
    At("Canvas/MainMenu/Play").Get<engine::Button>()->Click();
    // PLAY starts the battle after 0.7 s, so one second is enough for GameStart to be set.
    test::RunSeconds(scene, 1.0, kDt);
    auto* hub = At("GameManager").Get<game::GameManager>();
    ASSERT_TRUE(hub->GameStart);
    hub->AvailabelWeapon = false;  // the player's own shot stays out of it
    const int killedBefore = hub->CurrentKilled;

    At("Weapons").Get<game::SpriteWeapons>()->OnGun();
    engine::SceneObject& gun = At("World/Arsenal/Gun");
    ASSERT_TRUE(gun.ActiveInHierarchy());

    // Enemies ahead of the resting gun (it points up), walking at the player.
    const engine::Vec3 player = At("World/Player").Position();
    engine::SceneObject* zombie = scene.Template("Zombie");
    ASSERT_NE(zombie, nullptr);
    for (float dx : {-2.0f, 0.0f, 2.0f}) scene.Clone(*zombie, {player.x + dx, player.y + 6.0f, 0.0f}, 0.0f);

    int most = 0;
    // Three seconds cover two volleys, the first on frame 1 and the next on frame 121.
    for (int i = 0; i < 180; ++i) {
        scene.RunFrame(kDt);
        EXPECT_NEAR(gun.Position().x, At("World/Player").Position().x, 1e-4f);
        // The peak is kept because bullets vanish on a hit or on arrival, so a count taken after
        // the loop could miss a full volley.
        most = std::max(most, static_cast<int>(At("World/GunBullets").ChildCount()));
    }
    EXPECT_GE(most, 6);
    // A clone carries its template's name plus (Clone), so this looks for leftover shots of the
    // Bolt template, which the gun does not fire.
    EXPECT_TRUE(scene.FindAll("Bolt(Clone)").empty());
    EXPECT_GE(hub->CurrentKilled - killedBefore, 1);
}

}  // namespace
