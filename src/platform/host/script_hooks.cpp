/*
 * Binds the script hooks to the input system and the renderer. Hooks that aim at an element first
 * turn it into a canvas point, or into a message that fails the command before any input is
 * injected; the raw pointer, key and stick hooks pass their values straight on. The lambdas keep
 * references to the scene and input and a copy of the renderer pointer, so all three must outlive
 * the returned hooks.
 */
#include "platform/host/script_hooks.h"

#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_layout.h"

namespace engine {

namespace {
// Where a finger would press a UI element: its centre, which must lie on the
// screen (an element pushed off a short or tall screen cannot be pressed).
std::optional<std::string> CentreOnScreen(const SceneObject& o, Vec2& at) {
    const auto* rect = o.Get<RectTransform>();
    if (!rect) return "it is not a user-interface element";
    at = rect->CanvasRect().Center();
    const Vec2 screen = CanvasSize();
    // The casts drop the fraction, so a centre at x = -0.4 is refused although the message shows
    // it as 0.
    if (!Rect{0.0f, 0.0f, screen.x, screen.y}.Contains(at))
        return "its centre (" + std::to_string(static_cast<int>(at.x)) + ", " +
               std::to_string(static_cast<int>(at.y)) + ") is off the screen";
    return std::nullopt;
}
}  // namespace

ScriptHooks PlayerScriptHooks(Scene& scene, Input& input, Renderer* renderer) {
    ScriptHooks hooks;
    hooks.pressAt = [&input](SceneObject& o) -> std::optional<std::string> {
        Vec2 at;
        if (auto e = CentreOnScreen(o, at)) return e;
        // Only the press happens here; the pointer stays down until pointerUp is called, so the
        // caller can run a frame in between.
        input.InjectPointerDown(at);
        return std::nullopt;
    };
    hooks.secondTapAt = [&input](SceneObject& o) -> std::optional<std::string> {
        Vec2 at;
        if (auto e = CentreOnScreen(o, at)) return e;
        // Both halves of the tap are injected in one call, with no frame run between them.
        input.InjectSecondDown(at);
        input.InjectSecondUp(at);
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
    if (renderer) {
        hooks.screenshot = [&scene,
                            renderer](const std::filesystem::path& png) -> std::optional<std::string> {
            renderer->Render(scene);  // the current state, drawn now
            if (!renderer->Screenshot(png)) return "cannot write \"" + png.string() + "\"";
            return std::nullopt;
        };
    }
    return hooks;
}

}  // namespace engine
