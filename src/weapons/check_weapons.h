// On a button that shows a weapon's icon: pressing it copies that icon into
// one shared image.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"

namespace game {

class CheckWeapons : public engine::Component {
    HF_COMPONENT(CheckWeapons)
public:
    engine::Ref<engine::Image> IconPlayer;    // the shared image
    engine::Ref<engine::SceneObject> Weapon;  // the button's child "Icon", found on the first frame
    engine::Ref<engine::Button> Btn;          // the button on this object, found on the first frame

    void Fields(engine::FieldVisitor& f) override;

    void ChangePecture();

protected:
    void OnFirstFrame() override;
};

}  // namespace game
