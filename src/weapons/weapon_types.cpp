#include "weapons/weapon_types.h"

#include "platform/scene_file.h"
#include "weapons/bolt_shooter.h"
#include "weapons/manager_weapons.h"
#include "weapons/sprite_weapons.h"

namespace game {

void RegisterWeaponTypes() {
    engine::ComponentTypes::Register<ManagerWeapons>();
    engine::ComponentTypes::Register<SpriteWeapons>();
    engine::ComponentTypes::Register<BoltSHooter>();
}

}  // namespace game
