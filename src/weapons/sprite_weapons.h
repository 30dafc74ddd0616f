// The weapon catalogue: the twelve weapons a battle can offer, each with its
// scene object, icon, display name and description, and one operation per
// weapon that switches its objects on. Leaving a battle switches them all off.
//
// Weapon numbers, as the offer uses them: 1 Aguel, 2 Ball, 3 BrikWall,
// 4 DroneA, 5 DroneB, 6 DroneC, 7 FireGase, 8 SalsaRanshom, 9 Gun,
// 10 ProtecteurGreen, 11 SprineA, 12 SprineB.
#pragma once

#include <string>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/scene_object.h"

namespace game {

class SpriteWeapons : public engine::Component {
    HF_COMPONENT(SpriteWeapons)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;
    using SpriteRef = engine::Ref<engine::Sprite>;

    // The object of each weapon.
    ObjectRef ProtecteurGreen, DroneA, DroneB, DroneC, BrikWall, Gun, SprineA, SprineB, Ball, SalsaRanshom, FireGase,
        Aguel;
    // Containers shared by several weapons: both drone containers go on with
    // every drone, the spinner container with either spinner.
    ObjectRef DroneContainer, DroneObjectsContainer, SprineContainer;
    // The second object of each drone weapon.
    ObjectRef DroneObjectA, DroneObjectB, DroneObjectC;
    // The icon of each weapon, in the order of the objects.
    SpriteRef SProtecteurGreen, SDroneA, SDroneB, SDroneC, SBrikWall, SGun, SSprineA, SSprineB, SBall, SSalsaRanshone,
        SFireGase, SAguel;
    // Display names, written on the first frame.
    std::string NProtecteurGreen, NDroneA, NDroneB, NDroneC, NBrikeWall, NGun, NSprineA, NSprineB, NBall,
        NSalsaRanshon, NFireGase, Naguel;
    // Descriptions, written on the first frame.
    std::string DProtecteurGreen, DDroneA, DDroneB, DDroneC, DBrikWall, DGun, DSprineA, DSprineB, DBall,
        DSalsaRanshon, DFireGase, DAguel;

    void Fields(engine::FieldVisitor& f) override;

    // Switches off the twelve weapon objects, the three second drone objects
    // and the three containers, in that order.
    void DesactivateAll();

    // One per weapon: switches its objects on, containers first.
    void Onaguel();
    void OnBall();
    void OnBrikWall();
    void OnDroneA();
    void OnDroneB();
    void OnDroneC();
    void OnFireGase();
    void OnSalsaRanshon();
    void OnGun();
    void OnProtecteurGreen();
    void OnSprineA();
    void OnSprineB();

protected:
    void OnFirstFrame() override;

private:
    void ManagerTexting();
    static void SwitchOn(const ObjectRef& object);
};

}  // namespace game
