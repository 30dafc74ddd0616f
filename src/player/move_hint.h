// The first battle's hint: the joystick is hidden until a finger lands, so a
// new player is told where to touch (and, on a desktop, that the keys walk
// too). It shows while a battle runs until he first moves; the store then
// remembers that he knows, and it never shows again.
#pragma once

#include "battle/boolean_manager.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "player/movement_joystick.h"

namespace game {

class MoveHint : public engine::Component {
    HF_COMPONENT(MoveHint)
public:
    static constexpr const char* kStoreKey = "MoveHintSeen";

    engine::Ref<BooleanManager> Boolean;
    engine::Ref<movementJoystick> Joystick;
    engine::Ref<engine::SceneObject> Hint;  // what shows
    engine::Ref<engine::SceneObject> Keys;  // the line about the keys, for desktops

    void Fields(engine::FieldVisitor& f) override {
        f("Boolean", Boolean);
        f("Joystick", Joystick);
        f("Hint", Hint);
        f("Keys", Keys);
    }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace game
