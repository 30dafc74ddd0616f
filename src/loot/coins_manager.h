// A coin lying on the map. The player's touch adds one coin to the stored
// coins and one to the battle's coins, flashes the screen, and the coin flies
// onto him and vanishes about a second later.
#pragma once

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class CoinsManager : public engine::Component {
    HF_COMPONENT(CoinsManager)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    ObjectRef Player;     // the first object tagged "Player"
    ObjectRef Manager;    // "GameManager"
    ObjectRef UIManager;  // "UI", with the ManagerMecanique
    bool MoveOn = false;  // flying onto the player
    bool WorkOn = true;   // cleared: a collected coin stays where it is

    static constexpr float kSpeed = 10.0f;       ///< world units per second
    static constexpr float kVolume = 0.5f;       ///< 0..1
    static constexpr float kFlyTime = 1.0f;      ///< seconds
    static constexpr float kAfterFlash = 0.9f;   ///< seconds
    static constexpr float kFlashTime = 0.005f;  ///< seconds

    void Fields(engine::FieldVisitor& f) override;

    // The player's touch has been counted; later touches pay nothing.
    bool Collected() const { return collected_; }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerEnter(const engine::Contact& contact) override;

private:
    void LookUp();
    engine::Routine FollowPlayer();
    engine::Routine FlashingLed();

    engine::Ref<engine::AudioSource> Effect;  // the pickup sound, the coin's own
    bool lookedUp_ = false;
    bool collected_ = false;
};

}  // namespace game
