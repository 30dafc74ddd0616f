/*
 * Builds the window, audio, assets and renderer as one bundle and plugs them into a scene as
 * systems. Start returns the whole bundle, or null when the window or renderer cannot be made; a
 * headless bundle has no window. Attach then lends the parts to one scene at a time, and Detach or
 * the destructor takes them out again.
 */
#include "platform/presentation.h"

#include <SDL.h>

#include <optional>
#include <string>

#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/gl_probe.h"
#include "platform/log.h"
#include "platform/scene_file.h"
#include "platform/sprite.h"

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
    // Skipped when a render driver hint is already set or SDL video is already running; softwareGl
    // then stays false, as it does when the probe yields nothing.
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
        // Both sizes must be positive: 800 by 0 leaves the default size in place.
        if (o.width > 0 && o.height > 0) w.width = o.width, w.height = o.height;
        w.fullscreen = o.fullscreen;
        p->window_ = Window::Open(w);
        if (!p->window_) return nullptr;
    }
    p->audio_ = std::make_unique<Audio>(Audio::Options{!o.headless, o.soundCapture, 0x5eed});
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

// scene_ is a plain pointer, so a scene still attached must be alive here.
Presentation::~Presentation() { Detach(); }

void Presentation::Attach(Scene& scene) {
    Detach();
    scene_ = &scene;
    if (window_) scene.AddSystem(*window_);
    scene.AddSystem(*assets_);
    scene.AddSystem(*audio_);
    scene.AddSystem(*renderer_);
}

void Presentation::Detach() {
    // Never attached or already detached: nothing to remove, so Attach can call this
    // unconditionally.
    if (!scene_) return;
    if (window_) scene_->RemoveSystem(*window_);
    scene_->RemoveSystem(*assets_);
    scene_->RemoveSystem(*audio_);
    scene_->RemoveSystem(*renderer_);
    scene_ = nullptr;
}

}  // namespace engine
