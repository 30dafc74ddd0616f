#include "battle/battle_leftovers.h"

#include <string_view>

#include "platform/core/scene.h"

namespace game {

void BattleLeftovers::Sweep() {
    engine::Scene& scene = GetScene();
    for (const engine::Ref<engine::SceneObject>& container : Containers) {
        engine::SceneObject* parent = container.Get();
        if (!parent) continue;
        for (size_t i = 0; i < parent->ChildCount(); ++i) scene.Destroy(parent->Child(i));
    }
    // The scene's own objects are placed, never cloned: a clone at the top
    // was dropped loose by the battle (a bolt's diamond, a burst of fire).
    constexpr std::string_view kClone = "(Clone)";
    for (engine::SceneObject* root : scene.Roots())
        if (root->Name().ends_with(kClone)) scene.Destroy(root);
}

}  // namespace game
