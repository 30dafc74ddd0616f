// The floating joystick, on the full-screen touch area of the gameplay screen.
// The ring and the knob jump under the finger where it lands, the knob
// follows the drag within a radius, and the drag becomes a unit direction
// for the player (JoystickManager). The ring and the knob are shown only while
// a finger holds the joystick; the direction arrow and an active gun turn
// towards the drag every frame. Without a finger on it, the arrow/WASD keys
// and a gamepad's stick steer through the same vector, and the stick is
// shown deflected their way.
//
// Screen positions here are y up, origin bottom-left, in canvas pixels (of a
// canvas as tall as the screen's shape makes it), so joystickVec points the
// way the world's y does.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_events.h"

namespace game {

class movementJoystick : public engine::Component, public engine::PointerHandler {
    HF_COMPONENT(movementJoystick)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    ObjectRef ArrowDirecteur;          // shown while the joystick is deflected
    ObjectRef Gun;                     // turned towards the drag while it is active
    ObjectRef joystick;                // the knob
    ObjectRef joystickBG;              // the ring (a RectTransform)
    engine::Vec2 joystickVec;          // unit length while dragged, (0, 0) at rest
    engine::Vec2 joystickTouchPos;     ///< canvas pixels: where the finger went down
    engine::Vec2 joystickOriginalPos;  ///< canvas pixels: the resting place of ring and knob
    float joystickRadius = 0.0f;       ///< canvas pixels: how far the knob may leave the touch point

    void Fields(engine::FieldVisitor& f) override;

    // The touch area's pointer events. PointerDown reads the pointer where
    // the input has it this frame; the engine's events carry their own.
    void PointerDown();
    void Drag(const engine::PointerEvent& eventData);
    void PointerUp();

    // Keys and gamepad into joystickVec while no finger holds the stick. Runs
    // once a frame, for whoever reads the vector first.
    void SteerWithKeys();

    // The arrow's (and the gun's) angle: 0 points up, anticlockwise positive.
    float DirectionDegrees() const;
    bool Held() const { return held_; }

    // Canvas pixels (y down) to the joystick's screen positions (y up), and back.
    static engine::Vec2 ScreenFromCanvas(engine::Vec2 canvas);
    static engine::Vec2 CanvasFromScreen(engine::Vec2 screen);

    void OnPointerDown(const engine::PointerEvent& e) override { PressAt(e.position); }
    void OnDrag(const engine::PointerEvent& e) override { Drag(e); }
    void OnPointerUp(const engine::PointerEvent&) override { PointerUp(); }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void PressAt(engine::Vec2 canvas);
    static void Place(engine::SceneObject& o, engine::Vec2 screen);
    void ShowStick(bool shown);

    bool held_ = false;         // a finger is on the joystick
    bool keySteering_ = false;  // the keys or the gamepad deflect it
    uint64_t steeredFrame_ = UINT64_MAX;
};

}  // namespace game
