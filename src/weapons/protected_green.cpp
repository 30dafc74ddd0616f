/*
 * Spawns pieces through a routine that waits, clones one at the owner's pose and starts its
 * successor, so the first piece comes 0.4 seconds after the start.
 */
#include "weapons/protected_green.h"

#include "platform/core/scene.h"

namespace game {

void ProtectedGreen::Fields(engine::FieldVisitor& f) {
    f("Rotatore", Rotatore);
    f("Points", Points);
}

void ProtectedGreen::OnFirstFrame() {
    firstFrameDone_ = true;
    StartSpawning();
}

void ProtectedGreen::OnEnable() {
    if (firstFrameDone_) StartSpawning();
}

void ProtectedGreen::StartSpawning() {
    // A second loop beside a live one would double the rate of pieces.
    if (!Routines().empty()) return;
    StartRoutine("Spawning", Spawning());
}

engine::Routine ProtectedGreen::Spawning() {
    co_await engine::WaitSeconds(kInterval);
    engine::SceneObject& self = Owner();
    GetScene().Clone(*Rotatore, self.Position(), self.Rotation(), Points.Get());
    StartRoutine("Spawning", Spawning());
}

}  // namespace game
