// Registers every component type and button handler of the game, for scene files.
#pragma once

namespace game {

void RegisterGameTypes();

}  // namespace game
