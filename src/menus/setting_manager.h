// The settings panel's three switches (sound, music, vibration). Each is a
// pair of buttons and a pair of icons; a switch writes its shared flag.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class BooleanManager;

class SettingManager : public engine::Component {
    HF_COMPONENT(SettingManager)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    engine::Ref<BooleanManager> BoolM;
    ObjectRef SActiveBtn, SInactiveBtn, SIconActive, SIconInactive;
    ObjectRef MActiveBtn, MInactiveBtn, MIconActive, MIconInactive;
    ObjectRef VActiveBtn, VInactiveBtn, VIconActive, VIconInactive;

    void Fields(engine::FieldVisitor& f) override;

    void SoundActive();
    void SoundInActive();
    void MusicActive();
    void MusicInactiveActive();
    void VibrationActive();
    void VibrationInactiveActive();

private:
    // Shows the on or off pair of one switch: active button, inactive button,
    // active icon, inactive icon, in that order.
    static void Show(bool on, ObjectRef& activeBtn, ObjectRef& inactiveBtn, ObjectRef& iconActive,
                     ObjectRef& iconInactive);
};

}  // namespace game
