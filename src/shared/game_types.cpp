/*
 * Gathers the type registrations of the battle, player, enemy and weapon code into one call.
 */
#include "shared/game_types.h"

#include "battle/battle_types.h"
#include "enemies/enemy_types.h"
#include "player/player_types.h"
#include "weapons/weapon_types.h"

namespace game {

void RegisterGameTypes() {
    RegisterBattleTypes();
    RegisterPlayerTypes();
    RegisterEnemyTypes();
    RegisterWeaponTypes();
}

}  // namespace game
