// The splash loader; GameLoaded ends the splash screen.
#pragma once

#include "platform/component.h"

namespace game {

class SplashManager : public engine::Component {
    HF_COMPONENT(SplashManager)
public:
    bool GameLoaded = false;

    void Fields(engine::FieldVisitor& f) override { f("GameLoaded", GameLoaded); }
};

}  // namespace game
