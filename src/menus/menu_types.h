// Registers the menus' component types and button handlers with the engine.
#pragma once

namespace game {
void RegisterMenuTypes();
}  // namespace game
