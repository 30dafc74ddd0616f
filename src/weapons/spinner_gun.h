// The spinner carrier: turns its object clockwise every physics step, so the
// blades under it orbit the player it rides with.
#pragma once

#include "platform/core/component.h"

namespace game {

class SpinnerGun : public engine::Component {
    HF_COMPONENT(SpinnerGun)
public:
    static constexpr float kTurn = -5.2f;  ///< degrees per physics step

protected:
    void OnPhysicsStep() override;
};

}  // namespace game
