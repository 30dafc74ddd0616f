// Scripts drive the game through the same paths as a player: presses and
// keys go into the input system, pictures come from the renderer.
#pragma once

#include "platform/host/script.h"

namespace engine {

class Input;
class Renderer;

// `renderer` may be null: then the screenshot command fails with a message.
ScriptHooks PlayerScriptHooks(Scene& scene, Input& input, Renderer* renderer);

}  // namespace engine
