/*
 * Adds Value degrees each frame with no frame-time scaling, so the spin speeds up with the frame
 * rate.
 */
#include "player/rotatore_points.h"

#include "platform/core/scene_object.h"

namespace game {

void RotatorePoints::OnFrame() {
    Owner().Rotate(Value);
}

}  // namespace game
