// The game window (SDL2): resizable, hi-DPI aware, F11 for desktop
// fullscreen. As a System it pumps the window's events at the start of each
// frame and hands them to listeners (the UI's input); closing the window
// calls onClose, where the host ends its run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/scene.h"
#include "platform/render/canvas.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class Window : public System {
public:
    SystemPhase Phase() const override { return SystemPhase::Window; }
    struct Options {
        std::string title = "Hordefall";
        int width = 540;  // window coordinates
        int height = 960;
        bool fullscreen = false;
    };

    // Null (with the reason logged) when there is no display.
    static std::unique_ptr<Window> Open(const Options& options);
    static std::unique_ptr<Window> Open() { return Open(Options{}); }
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void BeginFrame(Scene& scene) override;
    // Handles the events waiting now; returns false once the window was closed.
    bool PumpEvents();
    // Events handled by the last PumpEvents (input, window changes).
    int EventsPumped() const { return pumped_; }
    // Sleeps until an event waits to be pumped, or `seconds` have passed.
    void WaitForEvent(double seconds) const;

    // In window coordinates, which is what mouse events use.
    Vec2 Size() const;
    // In pixels, which is what is drawn (larger than Size on hi-DPI screens).
    Vec2 DrawableSize() const;
    // Canvas <-> window coordinates: for mouse positions in events.
    // Touch events are 0..1 of Size(); multiply first.
    CanvasMapping PointerMapping() const { return CanvasMapping::Fill(Size()); }

    // The size the window has (or would have) out of fullscreen.
    Vec2 WindowedSize() const { return windowedSize_; }

    void ToggleFullscreen();
    bool IsFullscreen() const;
    // What the player asked for last (F11, or the start options); the
    // system's own flag can lag behind it or, without a window manager, never follow.
    bool WantsFullscreen() const { return wantsFullscreen_; }
    bool CloseRequested() const { return closed_; }
    // Called when the player closes the window (the host ends its run).
    std::function<void()> onClose;
    // Minimised or hidden: nothing of it can be seen, so nothing is drawn.
    bool IsMinimized() const { return minimized_; }
    // Something outside the game changed the picture (expose, resize): the
    // next frame must be drawn even when the scene looks the same.
    bool TakeDirty();

    // Every event pumped goes to each listener, in the order added.
    int AddEventListener(std::function<void(const SDL_Event&)> listener);
    void RemoveEventListener(int id);

private:
    // The SDL window, for the engine's renderer and message box only.
    friend class Renderer;
    friend bool TellPlayer(const std::string& title, const std::string& text, const Window* parent);
    SDL_Window* Native() const { return window_; }

    explicit Window(SDL_Window* w) : window_(w) {}
    void Handle(const SDL_Event& e);

    SDL_Window* window_ = nullptr;
    bool closed_ = false;
    bool minimized_ = false;
    bool dirty_ = true;
    int pumped_ = 0;
    bool gamepads_ = false;
    Vec2 windowedSize_;
    bool wantsFullscreen_ = false;  // the game controller subsystem is up
    int nextListener_ = 1;
    std::vector<std::pair<int, std::function<void(const SDL_Event&)>>> listeners_;
};

}  // namespace engine
