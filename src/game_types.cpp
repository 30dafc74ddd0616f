/*
 * Hands registration on to the engine's groups and to each game area's own function, so a new
 * component of an area is added in that area's function and not here.
 */
#include "game_types.h"

#include "battle/battle_types.h"
#include "enemies/enemy_types.h"
#include "loot/loot_types.h"
#include "maps/map_types.h"
#include "menus/menu_types.h"
#include "platform/core/scene_file.h"
#include "platform/physics/physics.h"
#include "platform/render/presentation.h"
#include "platform/ui/ui_types.h"
#include "player/player_types.h"
#include "shared/tether.h"
#include "weapons/weapon_types.h"

namespace game {

void RegisterGameTypes() {
    // The engine's own components appear in the game's scene files too.
    engine::RegisterPresentationComponents();
    engine::RegisterUiComponents();
    engine::RegisterPhysicsComponents();
    RegisterBattleTypes();
    RegisterPlayerTypes();
    RegisterEnemyTypes();
    // Registered directly, since it comes from shared code and not from one of the areas.
    engine::ComponentTypes::Register<Tether>();
    RegisterWeaponTypes();
    RegisterLootTypes();
    RegisterMenuTypes();
    RegisterMapTypes();
}

}  // namespace game
