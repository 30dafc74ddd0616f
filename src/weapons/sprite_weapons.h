// The weapon catalogue: the twelve weapons a battle can offer, each with its
// scene object, icon, display name and description, and one operation per
// weapon that switches its objects on. Leaving a battle switches them all off.
//
// Table() is the one list of the weapons by number (1 Aguel, 2 Ball, 3 BrikWall,
// 4 DroneA, 5 DroneB, 6 DroneC, 7 FireGase, 8 SalsaRanshom, 9 Gun,
// 10 ProtecteurGreen, 11 SprineA, 12 SprineB): the offer, the weapon bar and
// the horde drill all go through it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/render/assets.h"

namespace game {

class SpriteWeapons : public engine::Component {
    HF_COMPONENT(SpriteWeapons)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;
    using SpriteRef = engine::Ref<engine::Sprite>;

    // The object of each weapon.
    ObjectRef ProtecteurGreen, DroneA, DroneB, DroneC, BrikWall, Gun, SprineA, SprineB, Ball, SalsaRanshom,
        FireGase, Aguel;
    // Containers shared by several weapons: both drone containers go on with
    // every drone, the spinner container with either spinner.
    ObjectRef DroneContainer, DroneObjectsContainer, SprineContainer;
    // The second object of each drone weapon.
    ObjectRef DroneObjectA, DroneObjectB, DroneObjectC;
    // The icon of each weapon, in the order of the objects.
    SpriteRef SProtecteurGreen, SDroneA, SDroneB, SDroneC, SBrikWall, SGun, SSprineA, SSprineB, SBall,
        SSalsaRanshone, SFireGase, SAguel;
    // Display names, written on the first frame.
    std::string NProtecteurGreen, NDroneA, NDroneB, NDroneC, NBrikeWall, NGun, NSprineA, NSprineB, NBall,
        NSalsaRanshon, NFireGase, Naguel;
    // Descriptions, written on the first frame.
    std::string DProtecteurGreen, DDroneA, DDroneB, DDroneC, DBrikWall, DGun, DSprineA, DSprineB, DBall,
        DSalsaRanshon, DFireGase, DAguel;

    // One weapon: where its parts sit on the catalogue, and its own texts.
    struct Weapon {
        ObjectRef SpriteWeapons::*object;
        SpriteRef SpriteWeapons::*icon;
        std::string SpriteWeapons::*name;
        std::string SpriteWeapons::*description;
        void (SpriteWeapons::*activate)();
        const char* nameText;         // written into `name` on the first frame
        const char* descriptionText;  // written into `description` on the first frame
    };
    static constexpr int32_t kFirstWeapon = 1;
    static constexpr int32_t kLastWeapon = 12;

    // The twelve weapons, weapon number 1 first.
    static std::span<const Weapon> Table();
    // The weapon with this number; nullptr outside 1 to 12.
    static const Weapon* Find(int32_t number);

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
