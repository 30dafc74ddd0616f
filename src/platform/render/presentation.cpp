/*
 * Builds the presentation services, keeps ownership of them and lends them to one scene at a time.
 * Start learns first whether GL runs on the CPU, because that answer is passed on when the
 * window's renderer is made. A failed window or renderer ends Start with null, and the partly
 * built object frees what it already holds. Attach and Detach share the list of system handles,
 * which ties the services to the scene.
 */
#include "platform/render/presentation.h"

#include <SDL.h>

#include <optional>
#include <string>

#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/gl_probe.h"
#include "platform/render/sprite.h"

namespace engine {

void RegisterPresentationComponents() {
    ComponentTypes::Register<SpriteRenderer>();
    ComponentTypes::Register<Camera>();
    ComponentTypes::Register<Animator>();
    ComponentTypes::Register<AudioSource>();
}

std::unique_ptr<Presentation> Presentation::Start(const Options& o) {
    RegisterPresentationComponents();
    auto p = std::unique_ptr<Presentation>(new Presentation());
    bool softwareGl = false;
    // Skipped when headless, when a render driver hint is set or when video is already up;
    // softwareGl then stays false.
    if (!o.headless && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        // Asked before this process touches the display: the child gets a
        // connection of its own, and a CPU-bound GL never loads here.
        if (const std::optional<std::string> gl = ProbeGlRendererApart()) {
            Log::Debug("GL renderer: " + *gl);
            softwareGl = IsSoftwareGl(*gl);
            if (softwareGl) Log::Info("The GL renders on the CPU; SDL's software renderer is cheaper");
        }
    }
    if (!o.headless) {
        Window::Options w;
        // Both sizes must be positive: 800 x 0 leaves the window's own defaults for both.
        if (o.width > 0 && o.height > 0) w.width = o.width, w.height = o.height;
        w.fullscreen = o.fullscreen;
        p->window_ = Window::Open(w);
        if (!p->window_) return nullptr;
    }
    p->audio_ = std::make_unique<Audio>(Audio::Options{!o.headless, o.soundCapture, 0x5eed});
    // Made before the renderer, which is built on a reference to it.
    p->assets_ = std::make_unique<Assets>();
    if (o.headless)
        p->renderer_ = o.width > 0 && o.height > 0 ? Renderer::Headless(*p->assets_, o.width, o.height)
                                                   : Renderer::Headless(*p->assets_);
    else
        p->renderer_ = Renderer::ForWindow(*p->window_, *p->assets_, softwareGl);
    if (!p->renderer_) return nullptr;
    Log::Info("Content from " + p->assets_->ContentDir().string());
    return p;
}

Presentation::~Presentation() {
    Detach();
}

// Detaching first means a second call moves the services instead of registering them twice.
void Presentation::Attach(Scene& scene) {
    Detach();
    if (window_) systems_.push_back(scene.AddSystem(*window_));
    systems_.push_back(scene.AddSystem(*assets_));
    systems_.push_back(scene.AddSystem(*audio_));
    systems_.push_back(scene.AddSystem(*renderer_));
}

// Dropping the handles is what takes the systems off the scene.
void Presentation::Detach() {
    systems_.clear();
}

}  // namespace engine
