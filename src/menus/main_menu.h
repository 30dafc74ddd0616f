// The main menu's two panels: settings and messages, opened and closed by buttons.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class MainMenu : public engine::Component {
    HF_COMPONENT(MainMenu)
public:
    engine::Ref<engine::SceneObject> MSettings;
    engine::Ref<engine::SceneObject> MMessages;

    void Fields(engine::FieldVisitor& f) override {
        f("MSettings", MSettings);
        f("MMessages", MMessages);
    }

    void OpenSetting() { MSettings->SetActive(true); }
    void ExitSetting() { MSettings->SetActive(false); }
    void OpenMessages() { MMessages->SetActive(true); }
    void ExitMessages() { MMessages->SetActive(false); }
};

// Marks the main menu's root; it carries no behaviour of its own.
class MainMenuManager : public engine::Component {
    HF_COMPONENT(MainMenuManager)
};

}  // namespace game
