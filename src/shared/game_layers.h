// The game's collision layers and which of them meet. A pair meets when a
// contact hook on one side reacts to what the other side is tagged, or when
// both are solid and one of them is pushed around (the player, the ball).
// Everything else would only make contacts that nobody hears.
#pragma once

#include "platform/physics/collision_layers.h"

namespace game {

engine::CollisionLayers GameLayers();

}  // namespace game
