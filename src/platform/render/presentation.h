// The engine's presentation services started together, in the right order:
// a window (or a headless software target), sound, assets and the renderer.
// Attach adds them to a scene as systems (window first, so its events come
// in before anything reads input); destruction takes them off again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/render/assets.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace engine {

// Makes SpriteRenderer, Camera, Animator and AudioSource known to scene files.
void RegisterPresentationComponents();

class Presentation {
public:
    struct Options {
        bool headless = false;
        int width = 0;  // 0: 540 x 960 for a window, 1080 x 1920 headless
        int height = 0;
        bool fullscreen = false;  // a window only
        std::string
            soundCapture;  // non-empty: open the audio device even headless and write its mix here (WAV)
    };
    // Null (with the reason logged) when the window or the renderer cannot start.
    static std::unique_ptr<Presentation> Start(const Options& options);
    ~Presentation();
    Presentation(const Presentation&) = delete;
    Presentation& operator=(const Presentation&) = delete;

    void Attach(Scene& scene);

    Window* GetWindow() const { return window_.get(); }  // null when headless
    Audio& GetAudio() const { return *audio_; }
    Assets& GetAssets() const { return *assets_; }
    Renderer& GetRenderer() const { return *renderer_; }

private:
    Presentation() = default;
    void Detach();

    // Destroyed bottom-up: the renderer before the window it draws into.
    std::unique_ptr<Window> window_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Assets> assets_;
    std::unique_ptr<Renderer> renderer_;
    std::vector<SystemHandle> systems_;  // on the attached scene
};

}  // namespace engine
