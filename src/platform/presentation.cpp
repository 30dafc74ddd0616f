#include "platform/presentation.h"

#include "platform/animator.h"
#include "platform/camera.h"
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
    if (!o.headless) {
        Window::Options w;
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
        p->renderer_ = Renderer::ForWindow(*p->window_, *p->assets_);
    if (!p->renderer_) return nullptr;
    Log::Info("Content from " + p->assets_->ContentDir().string());
    return p;
}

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
    if (!scene_) return;
    if (window_) scene_->RemoveSystem(*window_);
    scene_->RemoveSystem(*assets_);
    scene_->RemoveSystem(*audio_);
    scene_->RemoveSystem(*renderer_);
    scene_ = nullptr;
}

}  // namespace engine
