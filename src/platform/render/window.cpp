/*
 * Owns the SDL window and turns SDL's event queue into window state and listener calls. Open
 * starts the video subsystem, creates the window and then tries for gamepads; the destructor
 * undoes these in reverse. Each frame BeginFrame pumps the queue through Handle, which updates the
 * closed, minimised and dirty flags before passing the event on. The flags are read between pumps,
 * and TakeDirty clears the one it reports.
 */
#include "platform/render/window.h"

#include <SDL.h>

#include "platform/core/log.h"

namespace engine {

std::unique_ptr<Window> Window::Open(const Options& o) {
    // SDL keeps the screensaver off by default while video runs; the hint is set before video
    // starts so that it applies.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("No display for the window: ") + SDL_GetError());
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* w = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                     o.height, flags);
    if (!w) {
        Log::Error(std::string("The window cannot be opened: ") + SDL_GetError());
        // No Window exists yet whose destructor would do this.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w, 180, 320);
    // Gamepads are welcome but not needed: the input opens them as they appear.
    std::unique_ptr<Window> window(new Window(w));
    // Taken from the options, since a window opened in fullscreen would report the size of the
    // screen.
    window->windowedSize_ = {static_cast<float>(o.width), static_cast<float>(o.height)};
    window->wantsFullscreen_ = o.fullscreen;
    // Kept so that the destructor quits this subsystem only if it was started.
    window->gamepads_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!window->gamepads_) Log::Warning(std::string("No gamepad support: ") + SDL_GetError());
    return window;
}

Window::~Window() {
    // The renderer must be gone by now: it draws into this window.
    if (gamepads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 Window::Size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

bool Window::IsFullscreen() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Window::ToggleFullscreen() {
    // Flips the wish, not the system's flag, so two quick presses cancel out even if the system
    // has not followed the first.
    wantsFullscreen_ = !wantsFullscreen_;
    SDL_SetWindowFullscreen(window_, wantsFullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    dirty_ = true;
}

bool Window::TakeDirty() {
    const bool d = dirty_;
    dirty_ = false;
    return d;
}

int Window::AddEventListener(std::function<void(const SDL_Event&)> listener) {
    const int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Window::RemoveEventListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Window::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            // Set before the callback, which therefore already sees CloseRequested() as true.
            closed_ = true;
            if (onClose) onClose();
            break;
        case SDL_KEYDOWN:
            // Holding the key down sends repeats, which would flip the mode over and over.
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullscreen();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    minimized_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimized_ = false;
                    dirty_ = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    dirty_ = true;
                    // During a switch the wish and the system's flag can disagree; a size counts
                    // as windowed only when both say so.
                    if (!wantsFullscreen_ && !IsFullscreen()) windowedSize_ = Size();
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    // The copy also means that a listener removed by an earlier one still gets this event, and one
    // added now starts with the next.
    const auto listeners = listeners_;  // a listener may remove itself
    for (const auto& [id, listener] : listeners) listener(e);
}

bool Window::PumpEvents() {
    SDL_Event e;
    pumped_ = 0;
    while (SDL_PollEvent(&e)) {
        Handle(e);
        ++pumped_;
    }
    // closed_ is never reset, so every later call returns false as well.
    return !closed_;
}

void Window::WaitForEvent(double seconds) const {
    // Rounded down to whole milliseconds: 0.0166 s waits 16 ms, and anything under 1 ms returns at
    // once.
    const int ms = static_cast<int>(seconds * 1000.0);
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);  // left in the queue for the next pump
}

void Window::BeginFrame(Scene&) {
    PumpEvents();
}

}  // namespace engine
