/*
 * Copies the target's x and y on enabling and every frame; without a target the object stays put.
 */
#include "shared/tether.h"

namespace game {

void Tether::Pull() {
    const engine::SceneObject* target = Target.Get();
    if (!target) return;
    const engine::Vec3 own = Owner().Position();
    const engine::Vec3 to = target->Position();
    Owner().SetPosition({to.x, to.y, own.z});
}

}  // namespace game
