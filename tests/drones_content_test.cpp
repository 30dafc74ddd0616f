// The three drones as the game ships them (content/scenes): each drone and
// its beacon, the rocket and blast templates, "RocketContainer" and the
// arena's "PosNulled" places are wired together, and a drone picked in a
// battle kills enemies with its rockets' blasts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "battle/game_manager.h"
#include "enemies/destroy_effect.h"
#include "game_types.h"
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
#include "shared/tether.h"
#include "support/game_scene.h"
#include "support/probe.h"
#include "weapons/drone_manager.h"
#include "weapons/rocket_manager.h"
#include "weapons/sprite_weapons.h"

namespace {

// Loads the game's own scenes through the fixture and checks them first at rest, then in play. The
// wiring test follows the references from the weapon catalogue to each drone, on to its rocket
// template and from there to the blast template, so a break is reported at the link where it
// occurs. The arena test walks the template's tree for tagged places. The battle test starts a
// game, picks two drones and runs frames at this fixed step, first among enemies and then on an
// emptied map, where the rockets need those places.
constexpr double kDt = 1.0 / 60.0;

class DronesContent : public test::GameSceneTest {
protected:
    DronesContent() : GameSceneTest(5) {}
    // A placeholder is a sprite too, so checking the pointer alone would count an object without
    // its real picture as drawn. The tests run from left to right, and each one guards the next
    // against a null.
    static bool Drawn(const engine::SceneObject& o) {
        const auto* sprite = o.Get<engine::SpriteRenderer>();
        return sprite && sprite->sprite.Get() && !sprite->sprite->IsPlaceholder();
    }
    // The position matters because a rocket's body must come before the component that pushes it.
    // A component that is not found gives the list's size, which ranks it behind all that are
    // present.
    static size_t IndexOf(const engine::SceneObject& o, const engine::Component* c) {
        const auto& list = o.Components();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == c) return i;
        return list.size();
    }
};

TEST_F(DronesContent, EachDroneIsWiredToThePlayerItsRocketsAndItsBeacon) {
    auto* catalogue = At("Weapons").Get<game::SpriteWeapons>();
    ASSERT_NE(catalogue, nullptr);
    engine::SceneObject& container = At("World/RocketContainer");
    EXPECT_TRUE(container.ActiveSelf());
    // The containers stay where they are: drones trail the player by themselves.
    for (const char* path : {"World/Arsenal/DroneContainer", "World/Arsenal/DroneObjectsContainer"}) {
        EXPECT_EQ(At(path).Get<game::Tether>(), nullptr) << path;
        EXPECT_EQ(At(path).Components().size(), 0u) << path;
    }
    // The table points at the catalogue's own references. In the loop the first star reaches the
    // reference and the second the object it refers to.
    const struct {
        const engine::Ref<engine::SceneObject>* drone;
        const engine::Ref<engine::SceneObject>* beacon;
        const char* letter;
    } table[] = {{&catalogue->DroneA, &catalogue->DroneObjectA, "A"},
                 {&catalogue->DroneB, &catalogue->DroneObjectB, "B"},
                 {&catalogue->DroneC, &catalogue->DroneObjectC, "C"}};
    // Sets keep one entry per distinct address, so a size of 3 after the loop means that no two
    // drones share a rocket, a blast or a sprite.
    std::set<const engine::SceneObject*> rockets, blasts;
    std::set<const engine::Sprite*> looks;
    for (const auto& c : table) {
        const engine::SceneObject& drone = **c.drone;
        // Compared by address, so two catalogue slots that were swapped would fail even though
        // both hold a valid drone.
        EXPECT_EQ(&drone, &At(std::string("World/Arsenal/DroneContainer/Drone") + c.letter));
        // Drones rest inactive in the scene; picking one is what switches it on, as the battle
        // test shows.
        EXPECT_FALSE(drone.ActiveSelf()) << c.letter;
        auto* manager = drone.Get<game::DroneManager>();
        ASSERT_NE(manager, nullptr) << c.letter;
        EXPECT_EQ(manager->Player.Get(), &At("World/Player")) << c.letter;
        ASSERT_NE(manager->Manager.Get(), nullptr) << c.letter;
        EXPECT_NE(manager->Manager->Get<game::GameManager>(), nullptr) << c.letter;
        EXPECT_EQ(manager->SpawenLocalisation.Get(), &container) << c.letter;
        EXPECT_TRUE(Drawn(drone)) << c.letter;
        EXPECT_NE(drone.Get<engine::Animator>(), nullptr) << c.letter;
        looks.insert(drone.Get<engine::SpriteRenderer>()->sprite.Get());

        // The beacon rides under its own drone.
        const engine::SceneObject& beacon = **c.beacon;
        EXPECT_EQ(&beacon, &At(std::string("World/Arsenal/DroneObjectsContainer/DroneObject") + c.letter));
        ASSERT_NE(beacon.Get<game::Tether>(), nullptr) << c.letter;
        EXPECT_EQ(beacon.Get<game::Tether>()->Target.Get(), &drone) << c.letter;
        // With a manager of its own the beacon would trail the player and shoot like a drone,
        // instead of only following its target.
        EXPECT_EQ(beacon.Get<game::DroneManager>(), nullptr) << c.letter;
        EXPECT_TRUE(Drawn(beacon)) << c.letter;

        // The rocket: a dynamic body that the push moves and drag stops, a
        // trigger for its enemy contact, and a blast that enemies die of.
        const engine::SceneObject* rocket = manager->Rocket.Get();
        ASSERT_NE(rocket, nullptr) << c.letter;
        EXPECT_TRUE(rocket->IsTemplate()) << c.letter;
        rockets.insert(rocket);
        auto* steer = rocket->Get<game::RocketManager>();
        ASSERT_NE(steer, nullptr) << c.letter;
        auto* body = rocket->Get<engine::RigidBody>();
        ASSERT_NE(body, nullptr) << c.letter;
        EXPECT_LT(IndexOf(*rocket, body), IndexOf(*rocket, steer)) << c.letter;  // in the world when pushed
        EXPECT_EQ(body->Kind(), engine::BodyKind::Dynamic) << c.letter;
        // Gravity would pull the rocket off its course, and without drag the launch push would
        // never fade.
        EXPECT_EQ(body->GravityScale(), 0.0f) << c.letter;
        EXPECT_GT(body->LinearDrag(), 0.0f) << c.letter;
        ASSERT_NE(rocket->Get<engine::CircleCollider>(), nullptr) << c.letter;
        // A trigger reports the contact without the solid collision that would shove the enemy or
        // bounce the rocket.
        EXPECT_TRUE(rocket->Get<engine::CircleCollider>()->IsTrigger()) << c.letter;
        // Tagged as an enemy, the rocket would turn up in lookups by that tag, like the one that
        // clears the map in the battle test.
        EXPECT_NE(rocket->Tag(), "Enemy") << c.letter;
        EXPECT_TRUE(Drawn(*rocket)) << c.letter;
        EXPECT_EQ(rocket->Get<game::DestroyEffect>(), nullptr) << c.letter;  // rockets have no lifetime

        const engine::SceneObject* blast = steer->Explosion.Get();
        ASSERT_NE(blast, nullptr) << c.letter;
        EXPECT_TRUE(blast->IsTemplate()) << c.letter;
        blasts.insert(blast);
        EXPECT_EQ(blast->Tag(), "Fire") << c.letter;
        ASSERT_NE(blast->Get<engine::CircleCollider>(), nullptr) << c.letter;
        EXPECT_TRUE(blast->Get<engine::CircleCollider>()->IsTrigger()) << c.letter;
        ASSERT_NE(blast->Get<game::DestroyEffect>(), nullptr) << c.letter;
        // The lower bound is six frames at kDt, which leaves the blast's trigger time to meet an
        // enemy; the upper one keeps spent blasts from piling up under the container.
        EXPECT_GT(blast->Get<game::DestroyEffect>()->time, 0.1f) << c.letter;
        EXPECT_LT(blast->Get<game::DestroyEffect>()->time, 1.0f) << c.letter;
        EXPECT_TRUE(Drawn(*blast)) << c.letter;
        ASSERT_NE(blast->Get<engine::AudioSource>(), nullptr) << c.letter;
        EXPECT_NE(blast->Get<engine::AudioSource>()->clip.Get(), nullptr) << c.letter;
        EXPECT_TRUE(blast->Get<engine::AudioSource>()->playOnEnable) << c.letter;
        ASSERT_NE(blast->Get<engine::Animator>(), nullptr) << c.letter;
        // Fatal on failure, because the next check reads the first state, and front() on an empty
        // list is undefined.
        ASSERT_FALSE(blast->Get<engine::Animator>()->states.empty()) << c.letter;
        EXPECT_GE(blast->Get<engine::Animator>()->states.front().frames.size(), 3u) << c.letter;
    }
    // Three drones that look and shoot differently.
    EXPECT_EQ(looks.size(), 3u);
    EXPECT_EQ(rockets.size(), 3u);
    EXPECT_EQ(blasts.size(), 3u);
}

TEST_F(DronesContent, TheArenaHasRocketPlacesSpreadOverItsFloor) {
    engine::SceneObject* arena = scene.Template("Arena");
    ASSERT_NE(arena, nullptr);
    std::vector<const engine::SceneObject*> places;
    // A lambda cannot name itself, so it is handed to itself as the first argument. The return
    // type is written out because the body calls it before a deduced one would be known. The walk
    // goes through all levels, so places may sit at any depth.
    const auto collect = [&](const auto& self, const engine::SceneObject& o) -> void {
        if (o.Tag() == "PosNulled") places.push_back(&o);
        for (size_t i = 0; i < o.ChildCount(); ++i) self(self, *o.Child(i));
    };
    collect(collect, *arena);
    ASSERT_GE(places.size(), 6u);
    int left = 0, right = 0, up = 0, down = 0;
    for (const engine::SceneObject* p : places) {
        const engine::Vec3 at = p->Position();
        EXPECT_EQ(at.z, 0.0f) << p->Name();  // reachable by a rocket
        EXPECT_LT(std::abs(at.x), 12.0f) << p->Name();
        EXPECT_LT(std::abs(at.y), 20.0f) << p->Name();
        // Each comparison adds 0 or 1. A place at (-5, 4) counts as both left and up, and one
        // within 3 units of the centre on both axes counts nowhere.
        left += at.x<-3.0f, right += at.x> 3.0f, up += at.y > 3.0f, down += at.y < -3.0f;
    }
    // The smallest of the four counts decides, so many places on one side cannot make up for a
    // bare one.
    EXPECT_GE(std::min({left, right, up, down}), 2);
}

TEST_F(DronesContent, APickedDroneKillsEnemiesWithItsRocketsAndBlastsOnAnEmptyMap) {
    scene.RunFrame(kDt);
    scene.RunFrame(kDt);
    At("Canvas/MainMenu/Play").Get<engine::Button>()->Click();
    test::RunSeconds(scene, 1.0, kDt);
    auto* hub = At("GameManager").Get<game::GameManager>();
    ASSERT_TRUE(hub->GameStart);
    hub->AvailabelWeapon = false;  // the player's own shot stays out of it
    // Taken after the opening second, so that kills from before the drones were picked are not
    // credited to them.
    const int killedBefore = hub->CurrentKilled;
    engine::SceneObject& container = At("World/RocketContainer");
    ASSERT_TRUE(container.ActiveInHierarchy());

    auto* catalogue = At("Weapons").Get<game::SpriteWeapons>();
    // Two of the three are picked, so that the third can show that a pick switches on only its own
    // drone.
    catalogue->OnDroneA();
    catalogue->OnDroneC();
    ASSERT_TRUE(catalogue->DroneA->ActiveInHierarchy());
    ASSERT_TRUE(catalogue->DroneObjectA->ActiveInHierarchy());
    ASSERT_TRUE(catalogue->DroneC->ActiveInHierarchy());
    EXPECT_FALSE(catalogue->DroneB->ActiveInHierarchy());

    // Enemies around the player.
    const engine::Vec3 player = At("World/Player").Position();
    engine::SceneObject* zombie = scene.Template("Zombie");
    ASSERT_NE(zombie, nullptr);
    // The offsets put the enemies about 6 units from where the player stands now, on three sides.
    for (const engine::Vec2 d : {engine::Vec2{-5, 4}, engine::Vec2{5, 4}, engine::Vec2{0, -6}})
        scene.Clone(*zombie, {player.x + d.x, player.y + d.y, 0.0f}, 0.0f);

    size_t mostRockets = 0;
    bool blasted = false;
    // These 240 frames are 4 seconds. Rockets and blasts come and go within that time, so the peak
    // count and the blast flag are gathered in each frame; a look at the end alone could miss
    // them.
    for (int i = 0; i < 240; ++i) {
        scene.RunFrame(kDt);
        mostRockets = std::max(mostRockets, scene.FindAll("RocketMonster(Clone)").size() +
                                                scene.FindAll("RocketMagic(Clone)").size());
        for (engine::SceneObject* blast : scene.FindAll("RocketBlast(Clone)")) {
            EXPECT_EQ(blast->Parent(), &container);
            blasted = true;
        }
    }
    EXPECT_GE(mostRockets, 2u);
    EXPECT_TRUE(blasted);
    // Confirms that the player's weapon stayed silent, so the kills counted next are not owed to
    // his shots.
    EXPECT_TRUE(scene.FindAll("Bolt(Clone)").empty());
    EXPECT_GE(hub->CurrentKilled - killedBefore, 1);

    // Once the map is empty (spawners off, enemies gone) the rockets fly to
    // the arena's places and every blast from then on is on one of them.
    At("Spawners").SetActive(false);
    // The spawners are switched off first; otherwise new enemies could replace the ones removed
    // here. The two frames that follow let the hub notice the empty map.
    for (engine::SceneObject* e : scene.FindAllWithTag("Enemy")) scene.Destroy(e);
    test::RunFrames(scene, 2, kDt);
    ASSERT_FALSE(hub->EnemyAvailable);
    const std::vector<engine::SceneObject*> places = scene.FindAllWithTag("PosNulled");
    ASSERT_GE(places.size(), 6u);
    // Blasts already present were aimed at enemies and may be anywhere, so they are noted first
    // and left out of the check.
    std::set<const engine::SceneObject*> seen;
    for (engine::SceneObject* b : scene.FindAll("RocketBlast(Clone)")) seen.insert(b);
    int onPlaces = 0;
    for (int i = 0; i < 240; ++i) {
        scene.RunFrame(kDt);
        for (engine::SceneObject* b : scene.FindAll("RocketBlast(Clone)")) {
            // insert reports false for a blast already noted, so one that lasts many frames is
            // judged only when it first appears and adds to the count once.
            if (!seen.insert(b).second) continue;
            const bool onOne = std::any_of(places.begin(), places.end(), [&](const engine::SceneObject* p) {
                const engine::Vec3 d = p->Position() - b->Position();
                // The squared distance is compared, which saves a root: 1e-8 stands for 0.0001
                // units, so the blast has to be on the place itself and not merely near it.
                return d.x * d.x + d.y * d.y + d.z * d.z < 1e-8f;
            });
            EXPECT_TRUE(onOne) << b->Position().x << ", " << b->Position().y;
            onPlaces += onOne;
        }
    }
    // Without a minimum the check above would also pass if no rocket exploded at all.
    EXPECT_GE(onPlaces, 5);
    for (engine::SceneObject* r : scene.FindAll("RocketMonster(Clone)")) {
        const auto* steer = r->Get<game::RocketManager>();
        // A rocket that has not chosen a place yet is passed over; one that has must have gathered
        // every place in the scene to choose from.
        if (steer->StartPos) {
            EXPECT_EQ(steer->SpawenPos.size(), places.size());
        }
    }
}

}  // namespace
