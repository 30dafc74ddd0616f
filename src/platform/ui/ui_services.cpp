/*
 * Ties one scene's input, canvases, focus and world labels to the renderer and, when there is one,
 * to the window. The constructor registers the component types and hooks up the window's events
 * before it adds the systems and draw layers; the destructor takes the layers, systems and
 * listener out again while the members they refer to are still alive.
 */
#include "platform/ui/ui_services.h"

#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/ui/ui_types.h"

namespace engine {

UiServices::UiServices(Scene& scene, Renderer& renderer, Window* window)
    : scene_(scene),
      renderer_(renderer),
      window_(window),
      ui_(scene, input_),
      focus_(input_, ui_),
      labels_(scene) {
    RegisterUiComponents();
    if (window_) {
        input_.SetWindowSize(window_->Size());
        Window* w = window_;
        // PointerMapping is asked for at each call rather than stored.
        input_.SetMapping([w](Vec2 p) { return w->PointerMapping().ToCanvas(p); });
        listener_ = window_->AddEventListener([this](const SDL_Event& e) { input_.HandleSdlEvent(e); });
    }
    systems_.push_back(scene_.AddSystem(input_));
    systems_.push_back(scene_.AddSystem(ui_));
    systems_.push_back(scene_.AddSystem(focus_));
    systems_.push_back(scene_.AddSystem(labels_));
    renderer_.AddLayer(ui_, kLayerOrder);
    renderer_.AddLayer(focus_, kLayerOrder + 1);
    renderer_.AddLayer(labels_, WorldLabels::kLayerOrder);
}

UiServices::~UiServices() {
    renderer_.RemoveLayer(labels_);
    renderer_.RemoveLayer(focus_);
    renderer_.RemoveLayer(ui_);
    systems_.clear();
    // The listener captures `this`, so it must go before the object does.
    if (window_) window_->RemoveEventListener(listener_);
}

}  // namespace engine
