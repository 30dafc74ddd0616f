// Registers the loot's component types (for scene files) and its button
// handlers (for scene-bound clicks).
#pragma once

namespace game {

void RegisterLootTypes();

}  // namespace game
