/*
 * Enters each component class of the player code into the engine's type registry.
 * RegisterGameTypes calls this together with the battle, enemy and weapon groups, so that scene
 * files can hold these components.
 */
#include "player/player_types.h"

#include "platform/core/scene_file.h"
#include "player/border_corner.h"
#include "player/camera_controller.h"
#include "player/death_fall.h"
#include "player/follow_point.h"
#include "player/joystick_manager.h"
#include "player/move_hint.h"
#include "player/movement_joystick.h"
#include "player/player_manager.h"
#include "player/rotatore_points.h"
#include "player/screen_pin.h"

namespace game {

// A component class added to the player code needs its own Register line here, besides its
// HF_COMPONENT declaration.
void RegisterPlayerTypes() {
    engine::ComponentTypes::Register<movementJoystick>();
    engine::ComponentTypes::Register<JoystickManager>();
    engine::ComponentTypes::Register<PlayerManager>();
    engine::ComponentTypes::Register<CameraController>();
    engine::ComponentTypes::Register<followPoint>();
    engine::ComponentTypes::Register<RotatorePoints>();
    engine::ComponentTypes::Register<BorderCorner>();
    engine::ComponentTypes::Register<ScreenPin>();
    engine::ComponentTypes::Register<DeathFall>();
    engine::ComponentTypes::Register<MoveHint>();
}

}  // namespace game
