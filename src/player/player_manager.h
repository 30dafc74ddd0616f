// The player's body: his shot and the damage he takes. The battle hub only
// switches it on and off for now; the body's behaviour comes with the player.
#pragma once

#include "platform/component.h"

namespace game {

class PlayerManager : public engine::Component {
    HF_COMPONENT(PlayerManager)
};

}  // namespace game
