// A drone trails the player at its own pace, faces him, and launches salvos
// of homing rockets: ten, 0.15 s apart, then a second's rest. One salvo loop
// starts the first frame it sees enemies on the map, another the first frame
// it sees none; once both run they interleave.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class DroneManager : public engine::Component {
    HF_COMPONENT(DroneManager)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    ObjectRef Player;              // followed by the drone
    ObjectRef Rocket;              // rocket template (carries RocketManager)
    ObjectRef Manager;             // "GameManager": EnemyAvailable
    ObjectRef SpawenLocalisation;  // parent of the rockets
    bool StartRocket = false;      // rockets may be emitted
    bool SpawenManager = true;     // the loop for a map with enemies is still to start
    bool SpawenManagers = true;    // the loop for an empty map is still to start

    static constexpr float kSpeed = 2.8f;  ///< world units per second
    static constexpr int kRocketsPerSalvo = 10;
    static constexpr float kRocketGap = 0.15f;  ///< seconds
    static constexpr float kSalvoRest = 1.0f;   ///< seconds

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    void Follow();
    bool SalvoRunning() const;
    engine::Routine SpawenRocket();
};

}  // namespace game
