/*
 * Polls two conditions each frame to move between the top-level screens: the splash manager's
 * GameLoaded, then the hub's GameStart. Each step clears its own flag, so it runs once unless the
 * flag is set again.
 */
#include "battle/controller_ui.h"

#include "battle/game_manager.h"
#include "menus/splash_manager.h"
#include "platform/core/scene.h"
#include "platform/host/adverts.h"

namespace game {

void ControllerUI::Fields(engine::FieldVisitor& f) {
    f("manager", manager);
    f("ScreenSplash", ScreenSplash);
    f("ScreenMainMenu", ScreenMainMenu);
    f("ScreenGamePlay", ScreenGamePlay);
    f("Audio", Audio);
    f("CheckSplash", CheckSplash);
    f("CheckGamePlay", CheckGamePlay);
    f("ActivateMusic", ActivateMusic);
}

void ControllerUI::OnCreate() {
    engine::Adverts* ads = engine::Adverts::Of(GetScene());
    if (ads && !ads->Initialised()) ads->Initialise();
}

void ControllerUI::OnFrame() {
    if (CheckSplash && manager->GameLoaded) {
        ScreenSplash->SetActive(false);
        ScreenMainMenu->SetActive(true);
        // A separate flag, so setting CheckSplash again shows the menu without touching Audio.
        if (ActivateMusic) {
            Audio->SetActive(true);
            ActivateMusic = false;
        }
        CheckSplash = false;
    }
    const GameManager* hub = Owner().Get<GameManager>();
    // Tested after the splash step, so if both fall due in one frame, gameplay is the screen left
    // showing.
    if (CheckGamePlay && hub && hub->GameStart) {
        ScreenSplash->SetActive(false);
        ScreenMainMenu->SetActive(false);
        ScreenGamePlay->SetActive(true);
        CheckGamePlay = false;
    }
}

}  // namespace game
