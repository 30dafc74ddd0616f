// What kind of device the game runs on, as far as the controls go.
#pragma once

namespace engine {

// A phone or tablet: touch is how the player plays, and there is likely no
// keyboard. False on a desktop, also one with a touch screen beside its keys.
bool TouchFirstDevice();

}  // namespace engine
