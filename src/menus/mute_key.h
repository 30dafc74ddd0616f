// The desktop's quick mute: the M key silences all of the game's audio (both
// buses) and a second press brings it back. It sits on top of the settings
// switches and changes none of them.
#pragma once

#include "platform/component.h"

namespace game {

class MuteKey : public engine::Component {
    HF_COMPONENT(MuteKey)
public:
    static constexpr const char* kKey = "M";

protected:
    void OnFrame() override;
};

}  // namespace game
