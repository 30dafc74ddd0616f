/*
 * Keeps the weapon catalogue as a constant table whose rows point, through pointers to members, at
 * a weapon's object, icon, name, description and activation method. Find turns a weapon number
 * into a row, and the row's pointers are then applied to a SpriteWeapons instance to reach its
 * fields or run its activation. The first frame copies the table's texts into the instance.
 * Activation methods only switch objects on, so weapons add up until DesactivateAll clears them
 * together with the containers they share.
 */
#include "weapons/sprite_weapons.h"

#include <iterator>

namespace game {
namespace {

using W = SpriteWeapons;
// The texts are the game's own, blanks and spelling included.
constexpr W::Weapon kWeapons[] = {
    {&W::Aguel, &W::SAguel, &W::Naguel, &W::DAguel, &W::Onaguel, "Aguel",
     " Aguel Like Firebale But wuth Arrow Shoting On Head with HeadShoot"},
    {&W::Ball, &W::SBall, &W::NBall, &W::DBall, &W::OnBall, "Ball Fooot",
     " Footbal Ball Heating Heads Of Enemys To Destroy Them Infinitly"},
    {&W::BrikWall, &W::SBrikWall, &W::NBrikeWall, &W::DBrikWall, &W::OnBrikWall, " Briking Wall",
     "This Kill Enemys By Breking Them Fulledly"},
    {&W::DroneA, &W::SDroneA, &W::NDroneA, &W::DDroneA, &W::OnDroneA, "Drone Monster",
     "This Drone Help You Attace Enemys with bolt"},
    {&W::DroneB, &W::SDroneB, &W::NDroneB, &W::DDroneB, &W::OnDroneB, "Drone Electricaly",
     "This Drone Make Other Drones If Available With Multie Shoootings"},
    {&W::DroneC, &W::SDroneC, &W::NDroneC, &W::DDroneC, &W::OnDroneC, "Drone Magicaly",
     "This Drone Make Player Move Eays Beside Enemys By Killing Them"},
    {&W::FireGase, &W::SFireGase, &W::NFireGase, &W::DFireGase, &W::OnFireGase, "Fire Gase",
     "Fire Gase Firing Enets With 100% Hydroilcation Type Of Fires"},
    {&W::SalsaRanshom, &W::SSalsaRanshone, &W::NSalsaRanshon, &W::DSalsaRanshon, &W::OnSalsaRanshon,
     "Fire Cup", " Firing Enemys And Kill Them Exactly Wheen The Fire Exploded"},
    {&W::Gun, &W::SGun, &W::NGun, &W::DGun, &W::OnGun, " M45-7A",
     " You Shoot Enemys By this Gun On HeadShoot Directly To KillThem With Six Bults"},
    {&W::ProtecteurGreen, &W::SProtecteurGreen, &W::NProtecteurGreen, &W::DProtecteurGreen,
     &W::OnProtecteurGreen, "Protecteur Zz",
     "This weapon Help you protect Your Self From Zombies thats Attac You"},
    {&W::SprineA, &W::SSprineA, &W::NSprineA, &W::DSprineA, &W::OnSprineA, "Springing H1A",
     "Help You To Kill Enemys By Shooting Rotatly On Head"},
    {&W::SprineB, &W::SSprineB, &W::NSprineB, &W::DSprineB, &W::OnSprineB, "Protecteur H1B",
     " Make Enemys Move Down By Touching Them With H1B"},
};
// Find indexes the table by number, so a row added or dropped without moving kLastWeapon stops the
// build here: 12 - 1 + 1 = 12 rows. Only the count is checked; the order of the rows must be kept
// in step with the weapon numbers by hand.
static_assert(std::size(kWeapons) == W::kLastWeapon - W::kFirstWeapon + 1);

}  // namespace

// The span views a constant array with static lifetime, so it stays valid for the whole run and
// copies nothing.
std::span<const SpriteWeapons::Weapon> SpriteWeapons::Table() {
    return kWeapons;
}

// Numbers start at 1 and indexes at 0: number 4 gives index 3, the DroneA row. 0 and 13 give
// nullptr, so the result needs a test before use.
const SpriteWeapons::Weapon* SpriteWeapons::Find(int32_t number) {
    if (number < kFirstWeapon || number > kLastWeapon) return nullptr;
    return &kWeapons[number - kFirstWeapon];
}

// Hands the visitor each field with its name. The strings repeat the members' uneven spellings,
// such as SSalsaRanshone beside NSalsaRanshon, so a visitor that matches by name has to use
// exactly these.
void SpriteWeapons::Fields(engine::FieldVisitor& f) {
    f("ProtecteurGreen", ProtecteurGreen);
    f("DroneA", DroneA);
    f("DroneB", DroneB);
    f("DroneC", DroneC);
    f("BrikWall", BrikWall);
    f("Gun", Gun);
    f("SprineA", SprineA);
    f("SprineB", SprineB);
    f("Ball", Ball);
    f("SalsaRanshom", SalsaRanshom);
    f("FireGase", FireGase);
    f("Aguel", Aguel);
    f("DroneContainer", DroneContainer);
    f("DroneObjectsContainer", DroneObjectsContainer);
    f("SprineContainer", SprineContainer);
    f("DroneObjectA", DroneObjectA);
    f("DroneObjectB", DroneObjectB);
    f("DroneObjectC", DroneObjectC);
    f("SProtecteurGreen", SProtecteurGreen);
    f("SDroneA", SDroneA);
    f("SDroneB", SDroneB);
    f("SDroneC", SDroneC);
    f("SBrikWall", SBrikWall);
    f("SGun", SGun);
    f("SSprineA", SSprineA);
    f("SSprineB", SSprineB);
    f("SBall", SBall);
    f("SSalsaRanshone", SSalsaRanshone);
    f("SFireGase", SFireGase);
    f("SAguel", SAguel);
    // The names and descriptions are visited too, but whatever they hold before the first frame is
    // overwritten by ManagerTexting.
    f("NProtecteurGreen", NProtecteurGreen);
    f("NDroneA", NDroneA);
    f("NDroneB", NDroneB);
    f("NDroneC", NDroneC);
    f("NBrikeWall", NBrikeWall);
    f("NGun", NGun);
    f("NSprineA", NSprineA);
    f("NSprineB", NSprineB);
    f("NBall", NBall);
    f("NSalsaRanshon", NSalsaRanshon);
    f("NFireGase", NFireGase);
    f("Naguel", Naguel);
    f("DProtecteurGreen", DProtecteurGreen);
    f("DDroneA", DDroneA);
    f("DDroneB", DDroneB);
    f("DDroneC", DDroneC);
    f("DBrikWall", DBrikWall);
    f("DGun", DGun);
    f("DSprineA", DSprineA);
    f("DSprineB", DSprineB);
    f("DBall", DBall);
    f("DSalsaRanshon", DSalsaRanshon);
    f("DFireGase", DFireGase);
    f("DAguel", DAguel);
}

void SpriteWeapons::OnFirstFrame() {
    ManagerTexting();
}

void SpriteWeapons::ManagerTexting() {
    for (const Weapon& w : Table()) {
        // The row holds a pointer to member, and this->* applies it to this instance: the row of
        // weapon 2 writes "Ball Fooot" into NBall.
        this->*w.name = w.nameText;
        this->*w.description = w.descriptionText;
    }
}

// Goes through its own list instead of Table(), because the second drone objects and the
// containers have no row there. A new shared object has to be added to this list as well, or it
// stays on.
void SpriteWeapons::DesactivateAll() {
    // A catalogue whose scene binds no weapon objects (a bare test rig, a
    // scene without weapons) has nothing to switch off.
    for (const ObjectRef* object :
         {&ProtecteurGreen, &DroneA, &DroneB, &DroneC, &BrikWall, &Gun, &SprineA, &SprineB, &Ball,
          &SalsaRanshom, &FireGase, &Aguel, &DroneObjectA, &DroneObjectB, &DroneObjectC, &DroneContainer,
          &DroneObjectsContainer, &SprineContainer})
        if (engine::SceneObject* o = object->Get()) o->SetActive(false);
}

// Expects a bound ref: the null test of DesactivateAll is not made here.
void SpriteWeapons::SwitchOn(const ObjectRef& object) {
    object->SetActive(true);
}

void SpriteWeapons::Onaguel() {
    SwitchOn(Aguel);
}
void SpriteWeapons::OnBall() {
    SwitchOn(Ball);
}
void SpriteWeapons::OnBrikWall() {
    SwitchOn(BrikWall);
}

// Switches on the two shared containers and then this drone's own pair. Nothing of the other
// drones is touched, so several drones can be on together.
void SpriteWeapons::OnDroneA() {
    SwitchOn(DroneContainer);
    SwitchOn(DroneObjectsContainer);
    SwitchOn(DroneObjectA);
    SwitchOn(DroneA);
}

void SpriteWeapons::OnDroneB() {
    SwitchOn(DroneContainer);
    SwitchOn(DroneObjectsContainer);
    SwitchOn(DroneObjectB);
    SwitchOn(DroneB);
}

void SpriteWeapons::OnDroneC() {
    SwitchOn(DroneContainer);
    SwitchOn(DroneObjectsContainer);
    SwitchOn(DroneObjectC);
    SwitchOn(DroneC);
}

void SpriteWeapons::OnFireGase() {
    SwitchOn(FireGase);
}
void SpriteWeapons::OnSalsaRanshon() {
    SwitchOn(SalsaRanshom);
}
void SpriteWeapons::OnGun() {
    SwitchOn(Gun);
}
void SpriteWeapons::OnProtecteurGreen() {
    SwitchOn(ProtecteurGreen);
}

// SprineContainer is shared with OnSprineB, and neither method switches the other's spinner off,
// so both can be on at once.
void SpriteWeapons::OnSprineA() {
    SwitchOn(SprineContainer);
    SwitchOn(SprineA);
}

void SpriteWeapons::OnSprineB() {
    SwitchOn(SprineContainer);
    SwitchOn(SprineB);
}

}  // namespace game
