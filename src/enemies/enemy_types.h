// Registers the enemies' component types.
#pragma once

namespace game {

void RegisterEnemyTypes();

}  // namespace game
