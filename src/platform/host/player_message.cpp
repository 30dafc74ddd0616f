#include "platform/host/player_message.h"

#include <SDL.h>

#include "platform/render/window.h"

namespace engine {
namespace {

// The system's dialog does not wrap (X11's runs off the screen): long lines
// are broken at the last blank before this many bytes, or cut where there is none.
constexpr size_t kLineLength = 72;

[[maybe_unused]] std::string Wrapped(const std::string& text) {
    std::string out;
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '\n') {
            lineStart = out.size();
        } else if (out.size() - lineStart >= kLineLength) {
            const size_t blank = out.rfind(' ');
            if (blank != std::string::npos && blank > lineStart)
                out[blank] = '\n', lineStart = blank + 1;
            else
                out += '\n', lineStart = out.size();
        }
    }
    return out;
}

}  // namespace

bool TellPlayer(const std::string& title, const std::string& text, const Window* parent) {
#ifdef __EMSCRIPTEN__
    // In the browser SDL's dialog is an alert() that stops the page; the page
    // shows a game that cannot start over its own splash instead.
    (void)title, (void)text, (void)parent;
    return false;
#else
    SDL_Window* owner = parent != nullptr ? parent->Native() : nullptr;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), Wrapped(text).c_str(), owner) == 0;
#endif
}

}  // namespace engine
