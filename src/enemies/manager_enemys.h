// On the player: what he walks into. Crossing the border of a zone tagged
// "ZoneZombie" or "ZoneMonsters" kicks the zombie or monster spawner (enabled
// for one frame, which starts another series of bursts); each frame with at
// least one new diamond touch adds 0.005 to the stored level progress
// ("Score"); each new enemy touch leaves a blood splash on him.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class SpawenManager;
class ManagerMecanique;

class ManagerEnemys : public engine::Component {
    HF_COMPONENT(ManagerEnemys)
public:
    engine::Ref<SpawenManager> ManagerSpawn;    // the zombie spawner
    engine::Ref<SpawenManager> Monsters;        // the monster spawner
    engine::Ref<engine::SceneObject> Blooding;  // the blood splash template
    engine::Ref<ManagerMecanique> ManagerMec;   // holds LevelLevel
    bool Stop = false;                          // a diamond was touched this frame

    static constexpr float kScoreStep = 0.005f;
    static constexpr float kKickTime = 0.005f;  ///< seconds

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnFrame() override;
    void OnTriggerEnter(const engine::Contact& contact) override;
    void OnTriggerExit(const engine::Contact& contact) override;

private:
    engine::Routine Spawning();
    engine::Routine SpawningM();
    engine::Routine Kick(engine::Ref<SpawenManager> spawner);
    engine::Routine AddScore();
};

}  // namespace game
