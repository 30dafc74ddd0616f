// Registers every component type and button handler the game's scene files
// use: the engine's components and the game's own.
#pragma once

namespace game {

void RegisterGameTypes();

}  // namespace game
