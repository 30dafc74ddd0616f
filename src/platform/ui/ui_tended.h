// The UI components the UI system sets up before each frame is drawn
// (scroll views, scrollbars, buttons), kept as they are enabled, disabled
// and destroyed: a frame looks at these few instead of at every object.
#pragma once

#include <vector>

namespace engine {

class Component;

namespace tended {

// Enabled on an active object, in the order they were enabled.
const std::vector<Component*>& All();
void Add(Component& c);
void Remove(Component& c);

}  // namespace tended
}  // namespace engine
