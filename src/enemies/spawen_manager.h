// A spawner: emits its enemy template at two emission points, two enemies a
// burst, bursts 0.9 s apart, then rests for 10 s. Every enable starts one
// more emission loop and one more rest loop; the loops restart themselves
// and share the resting flag, so any rest loop pauses all of them.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class SpawenManager : public engine::Component {
    HF_COMPONENT(SpawenManager)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    ObjectRef Zombie;              // the enemy template emitted
    ObjectRef SpawenLocalisation;  // parent of every emitted enemy (rebound by the level's anchor)
    ObjectRef Spawen1;             // enemies appear spread vertically around it
    ObjectRef Spawen2;             // enemies appear spread horizontally around it
    bool ManagerPose = false;      // resting: an emission loop that sees it ends
    bool MakeIt = false;           // the frame hook has run at least once

    // Half-widths of the spread around the emission points, as inclusive draws.
    static constexpr int32_t kSpreadLow = -5;
    static constexpr int32_t kSpreadHigh = 4;
    static constexpr float kBurstGap = 0.9f;   ///< seconds
    static constexpr float kRestDelay = 1.0f;  ///< seconds
    static constexpr float kRest = 10.0f;      ///< seconds

    void Fields(engine::FieldVisitor& f) override;

    // The two loops. `ControllerSpawening` also starts them on its own behalf;
    // each restarts itself on the spawner's behalf.
    engine::Routine SpaweningManager();
    engine::Routine stopSpawning();

    // Starts a fresh loop owned by this spawner, if its object can run one.
    void RestartEmission();
    void RestartRest();

    // A new level: switched on and not resting, so its container's activation
    // gives it its own pair of loops and the first burst comes at once.
    void ReadyForLevel();
    // Switched on again after a freeze: the loops it already runs go on, so a
    // pause or a weapon offer does not make the horde grow.
    void Thaw();

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    void EmitBurst();

    bool thawing_ = false;
};

}  // namespace game
