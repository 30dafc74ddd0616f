// Adds a copy of a decoration to the menu backdrop at a fixed rhythm: the
// first 14 seconds after it starts, then one every 94 seconds.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class InfinityManager : public engine::Component {
    HF_COMPONENT(InfinityManager)
public:
    engine::Ref<engine::SceneObject> Face;  // template
    engine::Ref<engine::SceneObject> Pos1;  // where copies appear, and their parent

    static constexpr float kFirstWait = 14.0f;  ///< seconds
    static constexpr float kRestWait = 80.0f;   ///< seconds

    void Fields(engine::FieldVisitor& f) override {
        f("Face", Face);
        f("Pos1", Pos1);
    }

protected:
    void OnFirstFrame() override;

private:
    engine::Routine SpaweningFaces();
};

}  // namespace game
