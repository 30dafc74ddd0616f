// One enemy's behaviour; frozen and freed by the battle hub.
#pragma once

#include "platform/component.h"

namespace game {

class EnemyManager : public engine::Component {
    HF_COMPONENT(EnemyManager)
};

}  // namespace game
