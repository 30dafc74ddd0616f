/*
 * Compares the target's own flag first, so SetActive runs only on a change; an empty list hides
 * it.
 */
#include "menus/shown_with_screens.h"

#include <algorithm>

namespace game {

void ShownWithScreens::OnAfterFrame() {
    const bool shown =
        std::any_of(Screens.begin(), Screens.end(),
                    [](const engine::Ref<engine::SceneObject>& s) { return s->ActiveInHierarchy(); });
    if (Target->ActiveSelf() != shown) Target->SetActive(shown);
}

}  // namespace game
