// The enemies' anchor inside a level template: once the level is in place it
// becomes the parent of everything the two spawners emit, so the enemies
// belong to the level clone and leave with it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class LocalisationPresent : public engine::Component {
    HF_COMPONENT(LocalisationPresent)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    ObjectRef UI;                  // "UI", with the UIManager
    ObjectRef ControllerSpawener;  // "Camera", with the ControllerSpawening
    bool Check = false;            // one frame has ended since the anchor came in

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Routine Checking();
};

}  // namespace game
