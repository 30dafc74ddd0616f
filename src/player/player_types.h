// Registers the player's component types and button handlers.
#pragma once

namespace game {

void RegisterPlayerTypes();

}  // namespace game
