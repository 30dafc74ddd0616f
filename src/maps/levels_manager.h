// Holds the level template of the next battle.
#pragma once

#include "platform/component.h"
#include "platform/scene_object.h"

namespace game {

class LevelsManager : public engine::Component {
    HF_COMPONENT(LevelsManager)
public:
    engine::Ref<engine::SceneObject> Level1;  // a template

    void Fields(engine::FieldVisitor& f) override { f("Level1", Level1); }
};

}  // namespace game
