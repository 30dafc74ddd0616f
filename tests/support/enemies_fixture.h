// The battle of BattleFixture plus what enemies and bolts need: a player
// tagged "Player", "BloodManager", "DiamondPos", the seventeen diamond
// positions, enemy, blood, diamond and bolt templates, two spawners in a
// container with their emission points, and the spawn controller on "Camera".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/controller_spawening.h"
#include "enemies/destroy_effect.h"
#include "enemies/enemy_manager.h"
#include "enemies/localisation_present.h"
#include "enemies/spawen_manager.h"
#include "platform/audio/audio.h"
#include "platform/render/animator.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui_text.h"
#include "support/battle_fixture.h"
#include "weapons/bolt_shooter.h"

namespace test {

// Builds the enemy side of a test battle on top of the inherited one and gives tests short helpers
// to place, count and touch things in it. SetUp runs the base first, then BuildEnemies creates
// templates, wires their references into the components and closes construction. Tests then start
// a battle, clone enemies or bolts from the stored templates, and count results by tag or clone
// name. The pointer fields are filled during SetUp, so they are null before it, and they do not
// own what they point to.
class EnemiesFixture : public BattleFixture {
protected:
    void SetUp() override {
        // The base must go first: BuildEnemies dereferences its flow, hub and levelTemplate.
        BattleFixture::SetUp();
        BuildEnemies();
    }

    void BuildEnemies() {
        scene.BeginConstruction();
        // The player is the base battle's own object, not a new one, and line by line below it is
        // assumed to have a circle collider already.
        player = flow->Player.Get();
        player->SetTag("Player");
        player->Get<engine::CircleCollider>()->SetRadius(0.4f);
        blood = &Obj("BloodManager");
        diamondPos = &Obj("DiamondPos");
        // Names count from 1 but the vector from 0, so positions[0] is "Pos1" and positions[16] is
        // "Pos17".
        for (int i = 1; i <= 17; ++i) positions.push_back(&Obj("Pos" + std::to_string(i)));

        blueDiamond = &scene.CreateTemplate("BlueDiamond");
        redDiamond = &scene.CreateTemplate("RedDiamond");
        greenDiamond = &scene.CreateTemplate("GreenDiamond");
        redDiamond->SetLocalRotation(30.0f);  // the template's own rotation, for bolts that arrive
        blueDiamond->SetLocalRotation(30.0f);
        bloodEffect = &scene.CreateTemplate("Blood");
        bloodEffect->Add<game::DestroyEffect>().time = 0.6f;

        zombie = &scene.CreateTemplate("Zombie");
        zombie->SetTag("Enemy");
        auto& behaviour = zombie->Add<game::EnemyManager>();
        auto& body = zombie->Add<engine::RigidBody>();
        body.SetGravityScale(0.0f);
        body.SetKind(engine::BodyKind::Kinematic);  // as in the game: enemies never sense each other
        auto& collider = zombie->Add<engine::CircleCollider>();
        collider.SetTrigger(true);
        collider.SetRadius(0.3f);
        zombie->Add<engine::SpriteRenderer>();
        auto& animator = zombie->Add<engine::Animator>();
        animator.AddState("ZombieWalk", {}, 8.0f, true);
        animator.AddState("ZombieDeath", {}, 8.0f, false);
        zombie->Add<engine::AudioSource>();
        engine::SceneObject& label = scene.CreateChild(*zombie, "HitNumber");
        label.SetActive(false);
        label.Add<engine::RichText>();
        behaviour.HitEffect = bloodEffect;
        // This field takes the "HitNumber" label, not the "Bolt" template built next.
        behaviour.Bolt = &label;
        behaviour.BlueDiamond = blueDiamond;
        behaviour.RedDiamond = redDiamond;
        behaviour.GreenDiamond = greenDiamond;

        bolt = &scene.CreateTemplate("Bolt");
        bolt->SetTag("Bolt");
        // The diamond template has to exist by now, since its pointer is copied here.
        bolt->Add<game::BoltSHooter>().Diamond = blueDiamond;
        bolt->Add<engine::RigidBody>().SetGravityScale(0.0f);
        auto& boltCollider = bolt->Add<engine::CircleCollider>();
        boltCollider.SetTrigger(true);
        boltCollider.SetRadius(0.2f);

        container = &Obj("Spawners", nullptr, false);
        for (int i = 0; i < 2; ++i) {
            engine::SceneObject& s = Obj(i == 0 ? "ZombieSpawner" : "MonsterSpawner", container);
            auto& spawn = s.Add<game::SpawenManager>();
            spawn.Zombie = zombie;
            engine::SceneObject& one = Obj("Spawen1", &s);
            engine::SceneObject& two = Obj("Spawen2", &s);
            // The emission points mirror each other: the first spawner gets (-9, 0) and (0, 12),
            // the second (9, 0) and (0, -12). Both clone the same zombie template.
            one.SetPosition({i == 0 ? -9.0f : 9.0f, 0.0f, 0.0f});
            two.SetPosition({0.0f, i == 0 ? 12.0f : -12.0f, 0.0f});
            spawn.Spawen1 = &one;
            spawn.Spawen2 = &two;
            spawners.push_back(&spawn);
        }
        engine::SceneObject& camera = Obj("Camera");
        spawnControl = &camera.Add<game::ControllerSpawening>();
        spawnControl->Spawner = container;
        // Manager and Managers differ by one letter but take different objects: flow here, hub on
        // the next line.
        spawnControl->Manager = flow;
        spawnControl->Managers = hub;
        spawnControl->SpawenOne = &spawners[0]->Owner();
        spawnControl->SpawenTwo = &spawners[1]->Owner();

        // The level gets the enemies' anchor.
        anchorTemplate = &scene.CreateChild(*levelTemplate, "Enemies");
        anchorTemplate->Add<game::LocalisationPresent>();

        // Only top-level objects made here are listed, 4 + 17 = 21 of them; the spawners and their
        // points hang under container, and the player came from the base.
        std::vector<engine::SceneObject*> roots{blood, diamondPos, container, &camera};
        roots.insert(roots.end(), positions.begin(), positions.end());
        scene.EndConstruction(roots);
    }

    // A battle without the spawners: only the enemies a test places.
    void QuietBattle() {
        // Switched off before the battle starts, so the controller is already disabled when
        // StartBattle runs.
        spawnControl->SetEnabled(false);
        StartBattle();
    }
    // An enemy cloned from the template, as a spawner would, but top-level.
    engine::SceneObject& Zombie(engine::Vec3 at, engine::SceneObject* parent = nullptr) {
        // With no parent given the clone is top-level. The lower-case zombie field is the template
        // itself, so changing it affects later clones.
        return scene.Clone(*zombie, at, 0.0f, parent);
    }
    engine::SceneObject& Bolt(engine::Vec3 at) { return scene.Clone(*bolt, at, 0.0f); }
    // Every diamond position at one place.
    void PlaceDiamondPositions(engine::Vec3 at) {
        // With all seventeen together, a test need not care which one is picked.
        for (engine::SceneObject* p : positions) p->SetPosition(at);
    }
    static engine::Contact ContactWith(const std::string& tag) {
        // Only the tag is set; a handler that reads another field of the contact sees its default.
        engine::Contact c;
        c.otherTag = tag;
        return c;
    }
    std::vector<engine::SceneObject*> LiveEnemies() const { return scene.FindAllWithTag("Enemy"); }
    // Takes the bare template name: "Blood" looks for "Blood(Clone)", which leaves the template
    // itself out of the count.
    size_t ClonesOf(const std::string& name) const { return scene.FindAll(name + "(Clone)").size(); }
    size_t Drops() const {
        // Sums the three colours, so two blue clones and one red give 3.
        return ClonesOf("BlueDiamond") + ClonesOf("RedDiamond") + ClonesOf("GreenDiamond");
    }

    engine::SceneObject *player{}, *blood{}, *diamondPos{}, *blueDiamond{}, *redDiamond{}, *greenDiamond{},
        *bloodEffect{}, *zombie{}, *bolt{}, *container{}, *anchorTemplate{};
    std::vector<engine::SceneObject*> positions;
    // Index 0 is "ZombieSpawner" and index 1 "MonsterSpawner", in the order they were built.
    std::vector<game::SpawenManager*> spawners;
    game::ControllerSpawening* spawnControl{};
};

}  // namespace test
