/*
 * Makes the weapon components known to the engine's component registry and binds the one button
 * handler among them by name. It belongs before the loading of any scene that names these
 * components.
 */
#include "weapons/weapon_types.h"

#include "platform/core/scene_file.h"
#include "shared/button_handler.h"
#include "weapons/add_ball_force.h"
#include "weapons/aigule.h"
#include "weapons/aigule_manager.h"
#include "weapons/arsenal_display.h"
#include "weapons/ball_manager.h"
#include "weapons/bolt_shooter.h"
#include "weapons/brick.h"
#include "weapons/brick_manager.h"
#include "weapons/check_weapons.h"
#include "weapons/drone_manager.h"
#include "weapons/gun_bullte.h"
#include "weapons/gun_manager.h"
#include "weapons/manager_weapons.h"
#include "weapons/protected_green.h"
#include "weapons/ranshone.h"
#include "weapons/ranshone_manager.h"
#include "weapons/rany_route.h"
#include "weapons/rocket_manager.h"
#include "weapons/spiner_manager.h"
#include "weapons/spinner_gun.h"
#include "weapons/sprite_weapons.h"

namespace game {

void RegisterWeaponTypes() {
    // The class is given as a template argument, so each needs its full definition from the
    // headers above. A new weapon component takes both an include and a line here. The class
    // spellings are uneven (BoltSHooter, aigule, ballManager) and have to be copied as they are.
    engine::ComponentTypes::Register<ManagerWeapons>();
    engine::ComponentTypes::Register<ArsenalDisplay>();
    engine::ComponentTypes::Register<SpriteWeapons>();
    engine::ComponentTypes::Register<CheckWeapons>();
    engine::ComponentTypes::Register<BoltSHooter>();
    engine::ComponentTypes::Register<AiguleManager>();
    engine::ComponentTypes::Register<aigule>();
    engine::ComponentTypes::Register<ballManager>();
    engine::ComponentTypes::Register<AddBallForce>();
    engine::ComponentTypes::Register<Brick>();
    engine::ComponentTypes::Register<brickManager>();
    engine::ComponentTypes::Register<DroneManager>();
    engine::ComponentTypes::Register<RocketManager>();
    engine::ComponentTypes::Register<GunManager>();
    engine::ComponentTypes::Register<GunBullte>();
    engine::ComponentTypes::Register<RanshoneManager>();
    engine::ComponentTypes::Register<ranshone>();
    engine::ComponentTypes::Register<RanyRoute>();
    engine::ComponentTypes::Register<ProtectedGreen>();
    engine::ComponentTypes::Register<SpinerManager>();
    engine::ComponentTypes::Register<SpinnerGun>();
    // The method is a template argument, so renaming it breaks the build, while the quoted name is
    // plain text that the compiler does not compare with it.
    RegisterHandler<ManagerWeapons, &ManagerWeapons::ClearButton>("ClearButton");
}

}  // namespace game
