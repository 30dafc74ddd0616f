/*
 * Writes a window's size and fullscreen state to the store as three integers, unchecked, and vets
 * the size on the way back in, over the caller's fallback.
 */
#include "platform/render/window_memory.h"

#include "platform/render/window.h"
#include "platform/store/prefs.h"

namespace engine {
namespace {

constexpr const char* kWidth = "window.width";
constexpr const char* kHeight = "window.height";
constexpr const char* kFullscreen = "window.fullscreen";
// From the smallest window the game allows to an 8K screen.
constexpr int kMinWidth = 180, kMinHeight = 320, kMaxWidth = 7680, kMaxHeight = 4320;

}  // namespace

WindowPlacement RecallWindow(const Prefs& store, WindowPlacement fallback) {
    WindowPlacement p = fallback;
    if (store.HasKey(kWidth) && store.HasKey(kHeight)) {
        const int w = store.GetInt(kWidth), h = store.GetInt(kHeight);
        // Width and height are taken together or not at all: a stored 100 x 900 leaves both
        // fallback values in place.
        if (w >= kMinWidth && w <= kMaxWidth && h >= kMinHeight && h <= kMaxHeight) p.width = w, p.height = h;
    }
    // Exactly 1 means fullscreen; a stored 2 gives windowed, even over a fullscreen fallback.
    if (store.HasKey(kFullscreen)) p.fullscreen = store.GetInt(kFullscreen) == 1;
    return p;
}

void RememberWindow(Prefs& store, const WindowPlacement& p) {
    store.SetInt(kWidth, p.width);
    store.SetInt(kHeight, p.height);
    store.SetInt(kFullscreen, p.fullscreen ? 1 : 0);
}

void RememberWindow(Prefs& store, const Window& window) {
    const Vec2 size = window.WindowedSize();
    RememberWindow(store, {static_cast<int>(size.x), static_cast<int>(size.y), window.WantsFullscreen()});
}

}  // namespace engine
