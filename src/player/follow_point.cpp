/*
 * Copies only the height of the followed object, every frame.
 */
#include "player/follow_point.h"

namespace game {

void followPoint::OnFrame() {
    const engine::Vec3 own = Owner().Position();
    Owner().SetPosition({own.x, FollowPoint->Position().y, own.z});
}

}  // namespace game
