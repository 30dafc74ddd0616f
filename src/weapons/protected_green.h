// "Protecteur Zz": rides with the player and adds a shield piece every 0.4
// seconds at his position. The pieces end by their own lifetime; the
// protector never removes them.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class ProtectedGreen : public engine::Component {
    HF_COMPONENT(ProtectedGreen)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    static constexpr float kInterval = 0.4f;  ///< seconds

    ObjectRef Rotatore;  // the piece template
    ObjectRef Points;    // parent of every piece

    void Fields(engine::FieldVisitor& f) override;

protected:
    // The loop runs while the protector's object is active: started on the
    // first frame and again whenever the protector is switched back on.
    void OnEnable() override;
    void OnFirstFrame() override;

private:
    void StartSpawning();
    engine::Routine Spawning();

    bool firstFrameDone_ = false;
};

}  // namespace game
