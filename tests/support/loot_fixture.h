// The battle of EnemiesFixture plus what pickups and the player's contacts
// need: the stored counters on "UI" with their labels and bar, the screen
// flash of the hub, the player's detection ring (its own kinematic body, so
// its touches stay its own), ManagerEnemys on the player with its blood
// template, and the real pickups on the diamond templates plus a coin and
// the sparkle a collected diamond leaves.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "enemies/manager_enemys.h"
#include "loot/coins_manager.h"
#include "loot/destroy_items.h"
#include "loot/diamond.h"
#include "loot/diamond_vip.h"
#include "loot/manager_mecanique.h"
#include "support/enemies_fixture.h"

namespace test {

class LootFixture : public EnemiesFixture {
protected:
    static constexpr float kRingRadius = 2.6f;

    void SetUp() override {
        EnemiesFixture::SetUp();
        BuildLoot();
    }

    void BuildLoot() {
        scene.BeginConstruction();
        engine::SceneObject& ui = flow->Owner();
        counters = &ui.Add<game::ManagerMecanique>();
        engine::SceneObject& labels = Obj("Counters");
        counters->Flash = &With<engine::Text>("Flash", &labels);
        counters->Gems = &With<engine::Text>("Gems", &labels);
        counters->Coins = &With<engine::Text>("Coins", &labels);
        counters->FlashTime = &With<engine::Text>("FlashTime", &labels);
        counters->GemsTime = &With<engine::Text>("GemsTime", &labels);
        counters->CoinsTime = &With<engine::Text>("CoinsTime", &labels);
        counters->BarLevel = &With<engine::Image>("BarLevel", &labels);
        counters->ValueLevel = &With<engine::Text>("ValueLevel", &labels);

        screenFlash = &Obj("Flash", gameplay, false);
        hub->FillingFlash = screenFlash;

        ring = &Obj("RoadDetections", player);
        ring->SetTag("RoadDetections");
        auto& ringBody = ring->Add<engine::RigidBody>();
        ringBody.SetKind(engine::BodyKind::Kinematic);
        ringBody.SetGravityScale(0.0f);
        auto& ringCollider = ring->Add<engine::CircleCollider>();
        ringCollider.SetTrigger(true);
        ringCollider.SetRadius(kRingRadius);

        playerBlood = &scene.CreateTemplate("PlayerBlood");
        playerBlood->Add<game::DestroyEffect>().time = 0.6f;
        contacts = &player->Add<game::ManagerEnemys>();
        contacts->ManagerSpawn = spawners[0];
        contacts->Monsters = spawners[1];
        contacts->Blooding = playerBlood;
        contacts->ManagerMec = counters;

        sparkle = &scene.CreateTemplate("PickupFlash");
        sparkle->Add<game::DestroyItems>();
        for (engine::SceneObject* t : {blueDiamond, redDiamond}) {
            t->Add<game::Diamond>().Flasher = sparkle;
            Pickup(*t, "Diamond");
            t->Add<engine::AudioSource>();
        }
        greenDiamond->Add<game::DiamondVip>().Green = true;
        Pickup(*greenDiamond, "Diamond");
        coin = &scene.CreateTemplate("Coin");
        coin->Add<game::CoinsManager>();
        Pickup(*coin, "Coin");
        coin->Add<engine::AudioSource>();

        scene.EndConstruction({&ui, player, &labels, screenFlash});
    }
    static void Pickup(engine::SceneObject& t, const std::string& tag) {
        t.SetTag(tag);
        auto& c = t.Add<engine::CircleCollider>();
        c.SetTrigger(true);
        c.SetRadius(0.3f);
    }

    // A pickup cloned at a place of the map, top-level.
    engine::SceneObject& Drop(const engine::SceneObject& from, engine::Vec3 at, float rotation = 0.0f) {
        return scene.Clone(from, at, rotation);
    }
    void Touch(engine::SceneObject& o, const std::string& tag) {
        scene.SendTriggerEnter(o, ContactWith(tag));
    }
    void Leave(engine::SceneObject& o, const std::string& tag) { scene.SendTriggerExit(o, ContactWith(tag)); }
    static bool Gone(const engine::Ref<engine::SceneObject>& o) { return o.Get() == nullptr; }
    static float Distance(engine::Vec3 a, engine::Vec3 b) {
        const float dx = a.x - b.x, dy = a.y - b.y;
        return std::sqrt(dx * dx + dy * dy);
    }

    game::ManagerMecanique* counters{};
    game::ManagerEnemys* contacts{};
    engine::SceneObject *screenFlash{}, *ring{}, *playerBlood{}, *sparkle{}, *coin{};
};

}  // namespace test
