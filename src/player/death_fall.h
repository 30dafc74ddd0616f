// The soldier's death, shown on his own art: while the finish screen is up he
// tips over backwards and fades, reddened, where he stood (the battle is
// frozen, so he lies there until the player leaves). A stand-in object carries
// the fall, so his body, its physics and its animator stay untouched; he
// stands again, as he was, once the finish screen is gone.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"

namespace game {

class DeathFall : public engine::Component {
    HF_COMPONENT(DeathFall)
public:
    engine::Ref<engine::SceneObject> Finish;  // the finish screen: he lies dead while it is shown
    engine::Ref<engine::SceneObject> Fallen;  // a child with a sprite renderer that plays the fall
    float FallSeconds = 0.5f;                 ///< seconds
    float FallenAngle = 90.0f;                ///< degrees, backwards
    engine::Color FallenColor{1.0f, 0.7f, 0.65f, 0.8f};

    void Fields(engine::FieldVisitor& f) override {
        f("Finish", Finish);
        f("Fallen", Fallen);
        f("FallSeconds", FallSeconds);
        f("FallenAngle", FallenAngle);
        f("FallenColor", FallenColor);
    }

    bool Lying() const { return lying_; }

protected:
    void OnFrame() override;
    void OnDisable() override { Stand(); }

private:
    void Fall();
    void Stand();

    bool lying_ = false;
    float elapsed_ = 0.0f;
};

}  // namespace game
