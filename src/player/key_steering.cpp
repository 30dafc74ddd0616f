/*
 * Turns held keys and the gamepad stick into one direction: ReadSteering samples the input,
 * SteeringDirection adds it up and normalises the sum.
 */
#include "player/key_steering.h"

#include "platform/input/input.h"

namespace game {

engine::Vec2 SteeringDirection(const SteeringInput& in) {
    engine::Vec2 v{static_cast<float>(in.right) - static_cast<float>(in.left),
                   static_cast<float>(in.up) - static_cast<float>(in.down)};
    if (in.stick.Magnitude() >= kStickDeadZone) v = v + in.stick;
    const float m = v.Magnitude();
    // Up and right give (1, 1), scaled to about (0.71, 0.71), so diagonals are no faster.
    return m > 0.00001f ? v / m : engine::Vec2{};
}

SteeringInput ReadSteering(const engine::Input& input) {
    SteeringInput in;
    in.up = input.KeyHeld("W") || input.KeyHeld("Up");
    in.down = input.KeyHeld("S") || input.KeyHeld("Down");
    in.left = input.KeyHeld("A") || input.KeyHeld("Left");
    in.right = input.KeyHeld("D") || input.KeyHeld("Right");
    in.stick = input.Stick();
    return in;
}

}  // namespace game
