/*
 * Shows the hint in a running battle until the joystick vector first leaves zero, then sets a
 * stored flag that keeps it hidden.
 */
#include "player/move_hint.h"

#include "platform/core/scene.h"
#include "platform/input/device.h"
#include "platform/store/prefs.h"

namespace game {

void MoveHint::OnFirstFrame() {
    if (Keys) Keys->SetActive(!engine::TouchFirstDevice());
}

void MoveHint::OnFrame() {
    engine::Prefs& store = GetScene().Store();
    const bool running = Boolean && Boolean->GameStart;
    bool known = store.GetInt(kStoreKey) != 0;
    // Updating known here too hides the hint in this same frame.
    if (!known && running && Joystick && Joystick->joystickVec != engine::Vec2{}) {
        store.SetInt(kStoreKey, 1);
        known = true;
    }
    if (Hint) Hint->SetActive(running && !known);
}

}  // namespace game
