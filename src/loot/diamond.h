// A level diamond. It lies still until the player's detection ring (tagged
// "RoadDetections") touches it, is pushed a short way along its own up axis
// for 0.4 s, then homes in on the player. His touch adds 0.15 to the battle's
// level bar value, leaves the Flasher effect and removes the diamond 0.8 s
// later. Nothing moves while the battle is not running.
#pragma once

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class Diamond : public engine::Component {
    HF_COMPONENT(Diamond)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    ObjectRef Player;           // the first object tagged "Player"
    ObjectRef Manager;          // "GameManager"
    ObjectRef Boolean;          // "Controller": GameStart gates all movement
    ObjectRef Flasher;          // the effect left where the diamond is collected
    bool FollowPlayer = false;  // the detection ring has touched it
    bool StartMove = true;      // waiting or being pushed; cleared once it homes in
    bool AddOnce = true;        // the physics body is still to be added

    static constexpr float kSpeed = 15.0f;    ///< world units per second
    static constexpr float kPush = 15.0f;     ///< N, applied for one fixed step
    static constexpr float kPushTime = 0.4f;  ///< seconds
    static constexpr float kLevelPoints = 0.15f;
    static constexpr float kRemoveAfter = 0.8f;  ///< seconds
    static constexpr float kVolume = 0.5f;       ///< 0..1

    void Fields(engine::FieldVisitor& f) override;

    bool Collected() const { return collected_; }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnTriggerEnter(const engine::Contact& contact) override;

private:
    void LookUp();
    bool Running() const;
    // Lying still (untouched by the ring) both per-frame hooks return at
    // once: the frame loop passes the diamond by until the ring touches it.
    void RefreshIdle() { SetFrameHooksIdle(!FollowPlayer && StartMove); }
    engine::Routine BackPoint();
    engine::Routine Destroy();

    engine::Ref<engine::AudioSource> Audio;  // the pickup sound, the diamond's own
    bool lookedUp_ = false;
    bool collected_ = false;
};

}  // namespace game
