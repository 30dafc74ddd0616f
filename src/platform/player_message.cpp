/*
 * Shows an SDL error box that blocks until dismissed, returning true if SDL could show it; parent
 * may be null.
 */
#include "platform/player_message.h"

#include <SDL.h>

#include "platform/window.h"

namespace engine {

bool TellPlayer(const std::string& title, const std::string& text, const Window* parent) {
    SDL_Window* owner = parent != nullptr ? parent->Native() : nullptr;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), owner) == 0;
}

}  // namespace engine
