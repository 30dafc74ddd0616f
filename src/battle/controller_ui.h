// On the same object as the battle hub: initialises the advertising service,
// leaves the splash for the main menu once loading is done, and shows the
// gameplay screen the first time a battle starts.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class SplashManager;

class ControllerUI : public engine::Component {
    HF_COMPONENT(ControllerUI)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    engine::Ref<SplashManager> manager;
    ObjectRef ScreenSplash;
    ObjectRef ScreenMainMenu;
    ObjectRef ScreenGamePlay;
    ObjectRef Audio;
    bool CheckSplash = true;
    bool CheckGamePlay = true;
    bool ActivateMusic = true;

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnCreate() override;
    void OnFrame() override;
};

}  // namespace game
