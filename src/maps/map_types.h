// Registers the maps' component types (for scene files) and their button
// handlers (for scene-bound clicks).
#pragma once

namespace game {

void RegisterMapTypes();

}  // namespace game
