// A gem diamond. It homes in on the player 3 s after it appears and vanishes
// 1 s later; it exists only while a map is in play. His touch adds 0 or 1
// (drawn anew every frame) to the battle's level bar value, flashes the
// screen, and a green one adds a gem to the stored gems.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class DiamondVip : public engine::Component {
    HF_COMPONENT(DiamondVip)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    ObjectRef Player;      // the first object tagged "Player"
    ObjectRef Manager;     // "GameManager"
    ObjectRef UIManager;   // "UI": MapReady and the stored counters
    bool MoveOn = false;   // homing in on the player
    bool Green = false;    // collecting it adds a gem
    bool WorkOn = true;    // cleared: it neither homes in nor times out
    int32_t Checking = 0;  // 0 or 1, drawn every frame: the level points it pays

    static constexpr float kSpeed = 10.0f;       ///< world units per second
    static constexpr float kWait = 3.0f;         ///< seconds
    static constexpr float kHoming = 1.0f;       ///< seconds
    static constexpr float kFlashTime = 0.005f;  ///< seconds

    void Fields(engine::FieldVisitor& f) override;

    bool Collected() const { return collected_; }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerEnter(const engine::Contact& contact) override;

private:
    void LookUp();
    engine::Routine FollowPlayer();
    engine::Routine FlashingLed();

    bool collected_ = false;
};

}  // namespace game
