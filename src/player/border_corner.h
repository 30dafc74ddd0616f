// Marks a corner of the arena's border in the scene; it has no behaviour.
#pragma once

#include "platform/core/component.h"

namespace game {

class BorderCorner : public engine::Component {
    HF_COMPONENT(BorderCorner)
};

}  // namespace game
