/*
 * Turns a finger's drag, or else keys and gamepad, into the one vector joystickVec. A press sets
 * the touch point, drags are measured from it, and a release clears the vector and puts ring and
 * knob back to rest. held_ gives the finger precedence over the keys, while keySteering_ remembers
 * that the keys showed the stick and so must put it away. OnFrame then turns the arrow and the gun
 * by the same vector.
 */
#include "player/movement_joystick.h"

#include <cmath>

#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/render/canvas.h"
#include "platform/ui/ui_layout.h"
#include "player/key_steering.h"

namespace game {
namespace {
constexpr float kMinDrag = 0.00001f;    // a drag this short (or shorter) has no direction
constexpr float kRadiusOfRing = 0.25f;  // of the ring's height
}  // namespace

void movementJoystick::Fields(engine::FieldVisitor& f) {
    f("ArrowDirecteur", ArrowDirecteur);
    f("Gun", Gun);
    f("joystick", joystick);
    f("joystickBG", joystickBG);
    f("joystickVec", joystickVec);
    f("joystickTouchPos", joystickTouchPos);
    f("joystickOriginalPos", joystickOriginalPos);
    f("joystickRadius", joystickRadius);
}

engine::Vec2 movementJoystick::ScreenFromCanvas(engine::Vec2 canvas) {
    // The flip is its own inverse: on a canvas 1920 tall, y = 100 becomes 1820, and back.
    return {canvas.x, engine::CanvasSize().y - canvas.y};
}

engine::Vec2 movementJoystick::CanvasFromScreen(engine::Vec2 screen) {
    return {screen.x, engine::CanvasSize().y - screen.y};
}

// A UI object is placed through its rectangle; anything else by its transform.
void movementJoystick::Place(engine::SceneObject& o, engine::Vec2 screen) {
    if (auto* rect = o.Get<engine::RectTransform>())
        rect->SetCanvasPosition(CanvasFromScreen(screen));
    else
        o.SetPosition({screen.x, screen.y, 0.0f});
}

void movementJoystick::ShowStick(bool shown) {
    joystickBG->SetActive(shown);
    joystick->SetActive(shown);
}

void movementJoystick::OnFirstFrame() {
    auto* ring = joystickBG->Get<engine::RectTransform>();
    joystickOriginalPos = ring ? ScreenFromCanvas(ring->CanvasPivot()) : joystickBG->Position().xy();
    // A ring 400 tall gives a radius of 100; without a rectangle it is 0 and the knob stays on the
    // touch point.
    joystickRadius = kRadiusOfRing * (ring ? ring->sizeDelta.y : 0.0f);
    // a floating stick: out of sight until a finger lands
    if (!held_) ShowStick(false);
}

void movementJoystick::PointerDown() {
    const auto* input = GetScene().GetSystem<engine::Input>();
    // With no input system the press lands on the resting place, turned back to y down because
    // PressAt expects canvas pixels.
    PressAt(input ? input->PointerPosition() : CanvasFromScreen(joystickOriginalPos));
}

void movementJoystick::PressAt(engine::Vec2 canvas) {
    const engine::Vec2 at = ScreenFromCanvas(canvas);
    held_ = true;
    keySteering_ = false;  // the finger takes over
    ShowStick(true);
    Place(*joystick, at);
    Place(*joystickBG, at);
    joystickTouchPos = at;
}

void movementJoystick::Drag(const engine::PointerEvent& eventData) {
    const engine::Vec2 d = ScreenFromCanvas(eventData.position) - joystickTouchPos;
    const float m = d.Magnitude();
    joystickVec = m > kMinDrag ? d / m : engine::Vec2{};
    const float reach = m < joystickRadius ? m : joystickRadius;
    // The direction ignores the drag's length; only the knob's offset is limited. A drag of (30,
    // 40) gives (0.6, 0.8), and with a radius of 25 the knob sits at (15, 20) from the touch
    // point.
    Place(*joystick, joystickTouchPos + joystickVec * reach);
}

void movementJoystick::PointerUp() {
    joystickVec = {};
    Place(*joystick, joystickOriginalPos);
    Place(*joystickBG, joystickOriginalPos);
    held_ = false;
    ShowStick(false);
}

float movementJoystick::DirectionDegrees() const {
    // The negated x makes angles grow anticlockwise: up is 0, left is 90, right is -90.
    return std::atan2(-joystickVec.x, joystickVec.y) * 180.0f / 3.1415927f;
}

void movementJoystick::SteerWithKeys() {
    const uint64_t frame = GetScene().Time().frame;
    // Both JoystickManager and OnFrame call this, and whichever comes first in a frame does the
    // work. The initial UINT64_MAX keeps frame 0 from being taken as done.
    if (steeredFrame_ == frame) return;
    steeredFrame_ = frame;
    const auto* input = GetScene().GetSystem<engine::Input>();
    if (held_ || !input) return;
    const engine::Vec2 direction = SteeringDirection(ReadSteering(*input));
    if (direction.x != 0.0f || direction.y != 0.0f) {
        joystickVec = direction;
        keySteering_ = true;
        ShowStick(true);
        Place(*joystickBG, joystickOriginalPos);
        // The direction has unit length, so the knob goes to the full radius even for a
        // half-pushed gamepad stick.
        Place(*joystick, joystickOriginalPos + direction * joystickRadius);
    } else if (keySteering_) {
        // Runs once, on the frame the keys are let go; PointerUp clears the vector, or he would
        // walk on.
        keySteering_ = false;
        PointerUp();
    }
}

void movementJoystick::OnFrame() {
    SteerWithKeys();
    const float theta = DirectionDegrees();
    if (joystickVec.x != 0.0f || joystickVec.y != 0.0f) {
        ArrowDirecteur->SetActive(true);
        ArrowDirecteur->SetRotation(theta);
    } else {
        ArrowDirecteur->SetActive(false);
    }
    // the gun comes with the weapons; until it is in the scene there is none to turn
    if (engine::SceneObject* gun = Gun.Get(); gun && gun->ActiveSelf()) gun->SetRotation(theta);
}

}  // namespace game
