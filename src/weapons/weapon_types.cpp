#include "weapons/weapon_types.h"

#include "platform/scene_file.h"
#include "shared/button_handler.h"
#include "weapons/bolt_shooter.h"
#include "weapons/check_weapons.h"
#include "weapons/manager_weapons.h"
#include "weapons/sprite_weapons.h"

namespace game {

void RegisterWeaponTypes() {
    engine::ComponentTypes::Register<ManagerWeapons>();
    engine::ComponentTypes::Register<SpriteWeapons>();
    engine::ComponentTypes::Register<CheckWeapons>();
    engine::ComponentTypes::Register<BoltSHooter>();
    RegisterHandler<ManagerWeapons, &ManagerWeapons::ClearButton>("ClearButton");
}

}  // namespace game
