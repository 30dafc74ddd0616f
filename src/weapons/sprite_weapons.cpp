#include "weapons/sprite_weapons.h"

namespace game {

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

void SpriteWeapons::OnFirstFrame() { ManagerTexting(); }

// The texts are the game's own, blanks and spelling included.
void SpriteWeapons::ManagerTexting() {
    Naguel = "Aguel";
    DAguel = " Aguel Like Firebale But wuth Arrow Shoting On Head with HeadShoot";
    NBall = "Ball Fooot";
    DBall = " Footbal Ball Heating Heads Of Enemys To Destroy Them Infinitly";
    NBrikeWall = " Briking Wall";
    DBrikWall = "This Kill Enemys By Breking Them Fulledly";
    NDroneA = "Drone Monster";
    DDroneA = "This Drone Help You Attace Enemys with bolt";
    NDroneB = "Drone Electricaly";
    DDroneB = "This Drone Make Other Drones If Available With Multie Shoootings";
    NDroneC = "Drone Magicaly";
    DDroneC = "This Drone Make Player Move Eays Beside Enemys By Killing Them";
    NFireGase = "Fire Gase";
    DFireGase = "Fire Gase Firing Enets With 100% Hydroilcation Type Of Fires";
    NSalsaRanshon = "Fire Cup";
    DSalsaRanshon = " Firing Enemys And Kill Them Exactly Wheen The Fire Exploded";
    NGun = " M45-7A";
    DGun = " You Shoot Enemys By this Gun On HeadShoot Directly To KillThem With Six Bults";
    NProtecteurGreen = "Protecteur Zz";
    DProtecteurGreen = "This weapon Help you protect Your Self From Zombies thats Attac You";
    NSprineA = "Springing H1A";
    DSprineA = "Help You To Kill Enemys By Shooting Rotatly On Head";
    NSprineB = "Protecteur H1B";
    DSprineB = " Make Enemys Move Down By Touching Them With H1B";
}

void SpriteWeapons::DesactivateAll() {
    // A catalogue whose scene binds no weapon objects (a bare test rig, a
    // scene without weapons) has nothing to switch off.
    for (const ObjectRef* object :
         {&ProtecteurGreen, &DroneA, &DroneB, &DroneC, &BrikWall, &Gun, &SprineA, &SprineB, &Ball, &SalsaRanshom,
          &FireGase, &Aguel, &DroneObjectA, &DroneObjectB, &DroneObjectC, &DroneContainer, &DroneObjectsContainer,
          &SprineContainer})
        if (engine::SceneObject* o = object->Get()) o->SetActive(false);
}

void SpriteWeapons::SwitchOn(const ObjectRef& object) { object->SetActive(true); }

void SpriteWeapons::Onaguel() { SwitchOn(Aguel); }
void SpriteWeapons::OnBall() { SwitchOn(Ball); }
void SpriteWeapons::OnBrikWall() { SwitchOn(BrikWall); }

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

void SpriteWeapons::OnFireGase() { SwitchOn(FireGase); }
void SpriteWeapons::OnSalsaRanshon() { SwitchOn(SalsaRanshom); }
void SpriteWeapons::OnGun() { SwitchOn(Gun); }
void SpriteWeapons::OnProtecteurGreen() { SwitchOn(ProtecteurGreen); }

void SpriteWeapons::OnSprineA() {
    SwitchOn(SprineContainer);
    SwitchOn(SprineA);
}

void SpriteWeapons::OnSprineB() {
    SwitchOn(SprineContainer);
    SwitchOn(SprineB);
}

}  // namespace game
