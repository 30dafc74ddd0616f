// A "Fire Gase" projectile: flies like the fire cup to where "PointFollowF"
// stood on its first frame, and bursts there into a gas fire under
// "FireContainer" with the "GaseBloomb" sound.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/scene_object.h"

namespace game {

class RanyRoute : public engine::Component {
    HF_COMPONENT(RanyRoute)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    ObjectRef SpawenPoint;    // "PointFollowF"
    ObjectRef FireContainer;  // "FireContainer": parent of the fire
    ObjectRef Effect;         // "GaseBloomb": its audio source plays on arrival
    ObjectRef Fire;           // the fire left on arrival
    engine::Vec3 Vec;         // the target, fixed on the first frame

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace game
