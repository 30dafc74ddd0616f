/*
 * Turns key presses and loss of window focus into clicks on the pause and resume buttons. Each
 * frame first finds out whether the pause button can be reached, and that answer decides both
 * keyboard navigation and what a key does.
 */
#include "battle/desktop_controls.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/ui_focus.h"

namespace game {

bool DesktopControls::InFront(const engine::Button* button) const {
    auto* focus = GetScene().GetSystem<engine::UiFocus>();
    // Without a focus system no button counts as in front, so neither click below can happen.
    if (!button || !focus) return false;
    const auto list = focus->Candidates();
    return std::any_of(list.begin(), list.end(), [&](const auto& c) { return c.button == button; });
}

void DesktopControls::OnFrame() {
    const auto* input = GetScene().GetSystem<engine::Input>();
    auto* focus = GetScene().GetSystem<engine::UiFocus>();
    if (!input) return;
    const bool battleInFront = InFront(PauseButton.Get());
    if (focus) focus->SetNavigationEnabled(!battleInFront);

    const bool pauseKey = input->KeyDown("Escape") || input->KeyDown("Pad B") || input->KeyDown("Pad Start");
    // Losing the focus can only pause; resuming takes a key.
    if (battleInFront && (pauseKey || input->FocusLost())) {
        PauseButton->Click();
    } else if (pauseKey && InFront(ResumeButton.Get())) {
        ResumeButton->Click();
    }
}

}  // namespace game
