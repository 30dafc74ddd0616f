// Tells the player, above the menu's bottom bar, when progress is not being
// kept (a save in use by another copy, read-only, from a newer version,
// damaged and put aside, or a full disk); hidden while the save is fine.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"

namespace engine {
class Text;
}

namespace game {

class SaveNotice : public engine::Component {
    HF_COMPONENT(SaveNotice)
public:
    engine::Ref<engine::SceneObject> Panel;  // shown only while there is something to say
    engine::Ref<engine::Text> Label;

    void Fields(engine::FieldVisitor& f) override {
        f("Panel", Panel);
        f("Label", Label);
    }

protected:
    void OnEnable() override { Show(true); }
    void OnFrame() override { Show(false); }

private:
    void Show(bool always);
    std::string shown_;
};

}  // namespace game
