// Mirrors its own GameStart flag into the battle hub every frame.
#pragma once

#include "battle/game_manager.h"
#include "platform/core/component.h"

namespace game {

class CS : public engine::Component {
    HF_COMPONENT(CS)
public:
    engine::Ref<GameManager> Manager;
    bool GameStart = false;

    void Fields(engine::FieldVisitor& f) override {
        f("Manager", Manager);
        f("GameStart", GameStart);
    }

protected:
    void OnFrame() override { Manager->GameStart = GameStart; }
};

}  // namespace game
