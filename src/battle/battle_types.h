// Registers the battle's component types (for scene files) and its button
// handlers (for scene-bound clicks).
#pragma once

namespace game {

void RegisterBattleTypes();

}  // namespace game
