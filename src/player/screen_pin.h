// Keeps a UI rectangle over the world point that its own transform holds, as
// the main camera sees it: the player's health display rides with him on
// screen. The rectangle is placed at the end of every frame, once the camera
// has followed, so the two never drift apart by a frame.
#pragma once

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace game {

class ScreenPin : public engine::Component {
    HF_COMPONENT(ScreenPin)
public:
    // Puts the rectangle's pivot on the canvas point of the transform's position.
    void Place();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Pin();
};

}  // namespace game
