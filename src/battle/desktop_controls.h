// The desktop's conventions on top of the touch game: Esc (or the gamepad's
// B / Start) pauses a running battle and, on the pause screen, resumes it;
// a window that loses the focus pauses the battle too. Both go through the
// on-screen buttons, so a key does exactly what a tap would.
//
// While the battle itself is the front screen the arrow keys steer the
// soldier, so the buttons' keyboard focus waits until a screen with buttons
// (pause, weapon offer, menus) is in front.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/ui_button.h"

namespace game {

class DesktopControls : public engine::Component {
    HF_COMPONENT(DesktopControls)
public:
    engine::Ref<engine::Button> PauseButton;   // the gameplay screen's pause button
    engine::Ref<engine::Button> ResumeButton;  // the pause screen's resume button

    void Fields(engine::FieldVisitor& f) override {
        f("PauseButton", PauseButton);
        f("ResumeButton", ResumeButton);
    }

protected:
    void OnFrame() override;

private:
    // Whether a tap on the button's centre would reach it now.
    bool InFront(const engine::Button* button) const;
};

}  // namespace game
