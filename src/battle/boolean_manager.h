// The holder of the global flags, on "Controller".
#pragma once

#include "platform/core/component.h"

namespace game {

class BooleanManager : public engine::Component {
    HF_COMPONENT(BooleanManager)
public:
    bool GameStart = false;  // the battle is running
    bool Music = true;
    bool Sound = true;
    bool Vibration = true;

    void Fields(engine::FieldVisitor& f) override {
        f("GameStart", GameStart);
        f("Music", Music);
        f("Sound", Sound);
        f("Vibration", Vibration);
    }
};

}  // namespace game
