// On "Camera": keeps the spawners' container on while a level is in place,
// starts the loops of its two spawners once per level, and offers a
// keep-going switch that resumes the battle every frame.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class ScreenFlow;
class BattleHub;

class ControllerSpawening : public engine::Component {
    HF_COMPONENT(ControllerSpawening)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    ObjectRef Spawner;                // the container of the spawners
    engine::Ref<ScreenFlow> Manager;  // source of MapReady
    engine::Ref<BattleHub> Managers;  // resumed while KeepingGame is set
    ObjectRef SpawenOne;              // carries the first SpawenManager
    ObjectRef SpawenTwo;              // carries the second SpawenManager
    bool CheckWork = true;            // the loops are still to be started for this level
    bool KeepingGame = false;

    void Fields(engine::FieldVisitor& f) override;

    // Button handlers.
    void StartGame() { KeepingGame = true; }
    void StopPause() { KeepingGame = false; }

protected:
    void OnFrame() override;
};

}  // namespace game
