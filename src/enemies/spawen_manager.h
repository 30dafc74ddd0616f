// The spawner component that the battle hub switches off when it freezes the
// battle; its emitting loops come with the enemies.
#pragma once

#include "platform/component.h"

namespace game {

class SpawenManager : public engine::Component {
    HF_COMPONENT(SpawenManager)
};

}  // namespace game
