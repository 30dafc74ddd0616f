// Input and the UI for a scene, wired to the presentation: the window's
// events feed the input (in canvas pixels through the window's letterbox),
// and the renderer draws the canvases after the world. Create it after the
// presentation is attached (so the window pumps its events before the input
// takes its snapshot) and destroy it before the presentation.
#pragma once

#include <vector>

#include "platform/input/input.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_focus.h"
#include "platform/ui/world_labels.h"

namespace engine {

class Renderer;
class Window;

class UiServices {
public:
    static constexpr int kLayerOrder = 100;  // above other UI layers of order 0

    // `window` may be null (headless: input comes only from injection).
    UiServices(Scene& scene, Renderer& renderer, Window* window);
    ~UiServices();
    UiServices(const UiServices&) = delete;
    UiServices& operator=(const UiServices&) = delete;

    Input& GetInput() { return input_; }
    UiSystem& GetUi() { return ui_; }
    UiFocus& GetFocus() { return focus_; }

private:
    Scene& scene_;
    Renderer& renderer_;
    Window* window_;
    int listener_ = 0;
    Input input_;
    UiSystem ui_;
    UiFocus focus_;
    WorldLabels labels_;
    std::vector<SystemHandle> systems_;  // go first, before the systems they hold
};

}  // namespace engine
