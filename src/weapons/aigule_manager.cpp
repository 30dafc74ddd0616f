#include "weapons/aigule_manager.h"

#include "platform/core/scene.h"

namespace game {

void AiguleManager::Fields(engine::FieldVisitor& f) {
    f("Aigule", Aigule);
    f("ContainerAigule", ContainerAigule);
}

// A component that was only disabled keeps its loop running; only a launcher
// whose loop was ended by switching its object off starts a fresh one.
void AiguleManager::OnEnable() {
    if (Routines().empty()) loopDue_ = true;
}

void AiguleManager::OnFrame() {
    if (!loopDue_) return;
    loopDue_ = false;
    StartRoutine("CheckSpose", CheckSpose());
}

engine::Routine AiguleManager::CheckSpose() {
    co_await engine::WaitSeconds(kFirstRelease);
    engine::SceneObject& self = Owner();
    GetScene().Clone(*Aigule, self.Position(), self.Rotation(), ContainerAigule.Get());
    co_await engine::WaitSeconds(kRest);
    StartRoutine("CheckSpose", CheckSpose());
}

}  // namespace game
