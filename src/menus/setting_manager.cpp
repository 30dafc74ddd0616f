/*
 * Each handler puts one switch into a fixed state: Show updates that switch's four objects, then
 * the matching flag in BooleanManager is written. Nothing is toggled, so calling the same handler
 * twice gives the same result. AudioManager polls these flags each frame, which is why no handler
 * here calls the audio code.
 */
#include "menus/setting_manager.h"

#include "battle/boolean_manager.h"

namespace game {

void SettingManager::Fields(engine::FieldVisitor& f) {
    f("BoolM", BoolM);
    f("SActiveBtn", SActiveBtn);
    f("SInactiveBtn", SInactiveBtn);
    f("SIconActive", SIconActive);
    f("SIconInactive", SIconInactive);
    f("MActiveBtn", MActiveBtn);
    f("MInactiveBtn", MInactiveBtn);
    f("MIconActive", MIconActive);
    f("MIconInactive", MIconInactive);
    f("VActiveBtn", VActiveBtn);
    f("VInactiveBtn", VInactiveBtn);
    f("VIconActive", VIconActive);
    f("VIconInactive", VIconInactive);
}

// Leaves one button and one icon of the switch on and their counterparts off. The four references
// share a type, so swapped arguments would still compile and show the wrong pair.
void SettingManager::Show(bool on, ObjectRef& activeBtn, ObjectRef& inactiveBtn, ObjectRef& iconActive,
                          ObjectRef& iconInactive) {
    activeBtn->SetActive(on);
    inactiveBtn->SetActive(!on);
    iconActive->SetActive(on);
    iconInactive->SetActive(!on);
}

void SettingManager::SoundActive() {
    Show(true, SActiveBtn, SInactiveBtn, SIconActive, SIconInactive);
    BoolM->Sound = true;
}
void SettingManager::SoundInActive() {
    Show(false, SActiveBtn, SInactiveBtn, SIconActive, SIconInactive);
    BoolM->Sound = false;
}
void SettingManager::MusicActive() {
    Show(true, MActiveBtn, MInactiveBtn, MIconActive, MIconInactive);
    BoolM->Music = true;
}
void SettingManager::MusicInactiveActive() {
    Show(false, MActiveBtn, MInactiveBtn, MIconActive, MIconInactive);
    BoolM->Music = false;
}
void SettingManager::VibrationActive() {
    Show(true, VActiveBtn, VInactiveBtn, VIconActive, VIconInactive);
    BoolM->Vibration = true;
}
void SettingManager::VibrationInactiveActive() {
    Show(false, VActiveBtn, VInactiveBtn, VIconActive, VIconInactive);
    BoolM->Vibration = false;
}

}  // namespace game
