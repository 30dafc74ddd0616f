// The click of the buttons: plays its object's audio source whenever the
// player presses a button, by pointer or by keyboard. Its volume is the
// sound switch's business (the click sound's own component mutes it).
#pragma once

#include "platform/core/component.h"

namespace game {

class ButtonClicks : public engine::Component {
    HF_COMPONENT(ButtonClicks)
protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int observer_ = 0;
};

}  // namespace game
