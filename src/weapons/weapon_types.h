// Registers the weapons' component types.
#pragma once

namespace game {

void RegisterWeaponTypes();

}  // namespace game
