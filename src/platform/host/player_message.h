// A message the player can read when the game cannot show its own: the
// window is about to close (a scene that cannot be loaded), or no font can
// draw the loading screen's list of problems. It is the system's own dialog
// (SDL's message box), which needs no font or scene of ours, and it waits
// for the player to close it.
#pragma once

#include <string>

namespace engine {

class Window;

// Shows `text` under `title` in a dialog over `parent` (or on its own when
// null) and waits until the player closes it. False when no dialog can be
// shown (no display); the caller has logged the message anyway.
bool TellPlayer(const std::string& title, const std::string& text, const Window* parent = nullptr);

}  // namespace engine
