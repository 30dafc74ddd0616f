// What game code may use of the engine, and no more: the scene and its
// objects and components, routines, physics, input, sound, the store, the
// assets and sprites, the UI toolkit and the advertising seam. Not here: the
// host that runs the game (runner, scripts, replays, dumps, the soak bot),
// the renderer's internals, the presentation and window, the web glue.
//
// Game code includes this header or any header it names (a file names what
// it uses, and builds stay quick); tools/check_includes.py fails on any other
// engine header included from src/shared or a subsystem. The executable's
// own files (src/*.cpp: start-up, registering the game) may include the host.
#pragma once

// core
#include "platform/component.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/scene_file.h"
#include "platform/scene_object.h"

// physics, input, audio, store
#include "platform/audio.h"
#include "platform/collision_layers.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/prefs.h"

// render
#include "platform/animator.h"
#include "platform/assets.h"
#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/preloader.h"
#include "platform/sprite.h"

// ui
#include "platform/ui_button.h"
#include "platform/ui_events.h"
#include "platform/ui_focus.h"
#include "platform/ui_graphic.h"
#include "platform/ui_image.h"
#include "platform/ui_layout.h"
#include "platform/ui_scroll.h"
#include "platform/ui_text.h"

// host: the seam where an ad network plugs in
#include "platform/adverts.h"
