// The window as the player left it, kept in the store between launches: its
// size out of fullscreen and whether it was fullscreen. Stored values that
// make no sense (a hand-edited or foreign store) fall back to the defaults.
#pragma once

namespace engine {

class Prefs;
class Window;

struct WindowPlacement {
    int width = 540;
    int height = 960;
    bool fullscreen = false;
};

WindowPlacement RecallWindow(const Prefs& store, WindowPlacement fallback = {});
void RememberWindow(Prefs& store, const Window& window);
void RememberWindow(Prefs& store, const WindowPlacement& placement);

}  // namespace engine
