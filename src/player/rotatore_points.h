// Spins its object about its own z axis by a fixed angle every frame (a rate
// per frame, not per second).
#pragma once

#include "platform/core/component.h"

namespace game {

class RotatorePoints : public engine::Component {
    HF_COMPONENT(RotatorePoints)
public:
    float Value = 100.0f;  ///< degrees per frame

    void Fields(engine::FieldVisitor& f) override { f("Value", Value); }

protected:
    void OnFrame() override;
};

}  // namespace game
