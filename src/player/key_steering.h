// Steering without the pointer: the arrow and WASD keys and a gamepad's left
// stick give one direction, the kind the floating joystick gives (unit length
// or zero), so walking, facing and the arrow follow the same rules.
#pragma once

#include "platform/core/math.h"

namespace engine {
class Input;
}

namespace game {

struct SteeringInput {
    bool up = false, down = false, left = false, right = false;
    engine::Vec2 stick;  // -1..1 each way, y up
};

// A stick closer to its centre than this reads as centred: worn sticks rest a little off.
constexpr float kStickDeadZone = 0.25f;

// Keys and stick together add up; opposite keys cancel. Unit length, or zero.
engine::Vec2 SteeringDirection(const SteeringInput& in);
SteeringInput ReadSteering(const engine::Input& input);

}  // namespace game
