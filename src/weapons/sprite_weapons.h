// The weapon catalogue; leaving a battle switches every weapon off.
#pragma once

#include "platform/component.h"

namespace game {

class SpriteWeapons : public engine::Component {
    HF_COMPONENT(SpriteWeapons)
public:
    // Switches every weapon off. Nothing to switch yet: weapons come later.
    void DesactivateAll() {}
};

}  // namespace game
