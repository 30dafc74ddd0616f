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
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_object.h"

// physics, input, audio, store
#include "platform/audio/audio.h"
#include "platform/input/device.h"
#include "platform/input/input.h"
#include "platform/physics/collision_layers.h"
#include "platform/physics/physics.h"
#include "platform/store/prefs.h"

// render
#include "platform/render/animator.h"
#include "platform/render/assets.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/preloader.h"
#include "platform/render/sprite.h"

// ui
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_focus.h"
#include "platform/ui/ui_graphic.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_scroll.h"
#include "platform/ui/ui_text.h"

// host: the seam where an ad network plugs in
#include "platform/host/adverts.h"
