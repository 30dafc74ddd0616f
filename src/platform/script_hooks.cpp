/*
 * Builds the callbacks that let a script inject input events and take screenshots; where one
 * returns an optional string, nullopt means success and a text says why it failed.
 */
#include "platform/script_hooks.h"

#include "platform/input.h"
#include "platform/renderer.h"
#include "platform/scene_object.h"
#include "platform/ui_layout.h"

namespace engine {

// The callbacks hold references to scene and input and the bare renderer pointer, so these must
// outlive the returned hooks.
ScriptHooks PlayerScriptHooks(Scene& scene, Input& input, Renderer* renderer) {
    ScriptHooks hooks;
    hooks.pressAt = [&input](SceneObject& o) -> std::optional<std::string> {
        const auto* rect = o.Get<RectTransform>();
        if (!rect) return "it is not a user-interface element";
        // Only the press is injected; the release takes a separate pointerUp call.
        input.InjectPointerDown(rect->CanvasRect().Center());
        return std::nullopt;
    };
    hooks.pointerDown = [&input](Vec2 p) { input.InjectPointerDown(p); };
    hooks.pointerMove = [&input](Vec2 p) { input.InjectPointerMove(p); };
    hooks.pointerUp = [&input] { input.InjectPointerUp(); };
    hooks.key = [&input](std::string_view key, bool down) -> std::optional<std::string> {
        input.InjectKey(key, down);
        return std::nullopt;
    };
    hooks.stick = [&input](Vec2 v) { input.InjectStick(v); };
    hooks.focusLost = [&input] { input.InjectFocusLost(); };
    // With no renderer, screenshot keeps its default-constructed value.
    if (renderer) {
        hooks.screenshot = [&scene, renderer](const std::filesystem::path& png) -> std::optional<std::string> {
            renderer->Render(scene);  // the current state, drawn now
            if (!renderer->Screenshot(png)) return "cannot write \"" + png.string() + "\"";
            return std::nullopt;
        };
    }
    return hooks;
}

}  // namespace engine
