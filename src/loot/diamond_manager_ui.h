// A diamond of the menu's rain: takes a random colour, falls one unit and
// turns two degrees a frame, and is gone after 3 s or as soon as the enemy
// spawner runs (a battle has begun).
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/render/assets.h"

namespace game {

class DiamondManagerUI : public engine::Component {
    HF_COMPONENT(DiamondManagerUI)
public:
    engine::Ref<engine::SceneObject> Manager;  // "GameManager", looked up on the first frame
    engine::Ref<engine::Sprite> Green;
    engine::Ref<engine::Sprite> Blue;
    engine::Ref<engine::Sprite> Red;
    int32_t ValueColor = 0;  // 0 green, 1 blue, 2 red

    static constexpr float kLifetime = 3.0f;      ///< seconds
    static constexpr float kFallPerFrame = 1.0f;  ///< canvas pixels per frame
    static constexpr float kTurnPerFrame = 2.0f;  ///< degrees per frame

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisable() override;

private:
    engine::Routine Dist();
};

}  // namespace game
