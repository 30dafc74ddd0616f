// The enemies' battle plus the drone weapons: "RocketContainer", a rocket
// template (body, trigger, RocketManager) with its explosion (a "Fire"
// trigger that removes itself), the two drone containers with three drones
// and their second objects, all bound into the weapon catalogue.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/destroy_effect.h"
#include "platform/render/sprite.h"
#include "support/enemies_fixture.h"
#include "weapons/drone_manager.h"
#include "weapons/rocket_manager.h"

namespace test {

class DronesFixture : public EnemiesFixture {
protected:
    static constexpr float kRocketMass = 0.1f;
    static constexpr float kRocketDrag = 3.0f;

    void SetUp() override {
        EnemiesFixture::SetUp();
        BuildDrones();
    }

    void BuildDrones() {
        scene.BeginConstruction();
        rocketContainer = &Obj("RocketContainer");

        explosion = &scene.CreateTemplate("Explosion");
        explosion->SetTag("Fire");
        auto& blast = explosion->Add<engine::CircleCollider>();
        blast.SetTrigger(true);
        blast.SetRadius(0.8f);
        explosion->Add<game::DestroyEffect>().time = 0.4f;

        rocket = &scene.CreateTemplate("Rocket");
        rocket->SetTag("Rocket");
        auto& body = rocket->Add<engine::RigidBody>();
        body.SetGravityScale(0.0f);
        body.SetMass(kRocketMass);
        body.SetLinearDrag(kRocketDrag);
        body.SetFreezeRotation(true);
        auto& collider = rocket->Add<engine::CircleCollider>();
        collider.SetTrigger(true);
        collider.SetRadius(0.15f);
        rocket->Add<game::RocketManager>().Explosion = explosion;

        droneContainer = &Obj("DroneContainer", nullptr, false);
        objectsContainer = &Obj("DroneObjectsContainer", nullptr, false);
        for (const char* letter : {"A", "B", "C"}) {
            engine::SceneObject& drone = Obj(std::string("Drone") + letter, droneContainer, false);
            drone.Add<engine::SpriteRenderer>();
            auto& manager = drone.Add<game::DroneManager>();
            manager.Player = player;
            manager.Rocket = rocket;
            manager.Manager = &hub->Owner();
            manager.SpawenLocalisation = rocketContainer;
            drones.push_back(&manager);
            droneObjects.push_back(&Obj(std::string("DroneObject") + letter, objectsContainer, false));
        }
        catalogue->DroneContainer = droneContainer;
        catalogue->DroneObjectsContainer = objectsContainer;
        catalogue->DroneA = &drones[0]->Owner();
        catalogue->DroneB = &drones[1]->Owner();
        catalogue->DroneC = &drones[2]->Owner();
        catalogue->DroneObjectA = droneObjects[0];
        catalogue->DroneObjectB = droneObjects[1];
        catalogue->DroneObjectC = droneObjects[2];
        scene.EndConstruction({rocketContainer, droneContainer, objectsContainer});
    }

    // A place rockets fly to when the map is empty.
    engine::SceneObject& Place(engine::Vec3 at) {
        engine::SceneObject& p = scene.Create("Place");
        p.SetTag("PosNulled");
        p.SetPosition(at);
        return p;
    }
    // A rocket as a drone launches it, but by hand.
    engine::SceneObject& Rocket(engine::Vec3 at, float rotation = 0.0f) {
        return scene.Clone(*rocket, at, rotation, rocketContainer);
    }
    // An enemy that stands still where it is put.
    engine::SceneObject& StillZombie(engine::Vec3 at) {
        engine::SceneObject& e = Zombie(at);
        Frames(1);  // its first frame binds it
        e.Get<game::EnemyManager>()->SetEnabled(false);
        return e;
    }
    std::vector<engine::SceneObject*> Rockets() const { return scene.FindAll("Rocket(Clone)"); }
    std::vector<engine::SceneObject*> Explosions() const { return scene.FindAll("Explosion(Clone)"); }
    game::RocketManager& Steer(engine::SceneObject& r) const { return *r.Get<game::RocketManager>(); }

    engine::SceneObject *rocketContainer{}, *explosion{}, *rocket{}, *droneContainer{}, *objectsContainer{};
    std::vector<game::DroneManager*> drones;
    std::vector<engine::SceneObject*> droneObjects;
};

}  // namespace test
