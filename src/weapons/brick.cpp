#include "weapons/brick.h"

#include "platform/core/scene.h"

namespace game {

void Brick::Fields(engine::FieldVisitor& f) {
    f("Bricking", Bricking);
    f("LocalisationBrick", LocalisationBrick);
}

// A component that was only disabled keeps its loop running; only a launcher
// whose loop was ended by switching its object off starts a fresh one.
void Brick::OnEnable() {
    if (Routines().empty()) loopDue_ = true;
}

void Brick::OnFrame() {
    if (!loopDue_) return;
    loopDue_ = false;
    StartRoutine("SpaweningBrick", SpaweningBrick());
}

engine::Routine Brick::SpaweningBrick() {
    co_await engine::WaitSeconds(kFirstRelease);
    engine::SceneObject& self = Owner();
    GetScene().Clone(*Bricking, self.Position(), self.Rotation(), LocalisationBrick.Get());
    co_await engine::WaitSeconds(kRest);
    StartRoutine("SpaweningBrick", SpaweningBrick());
}

}  // namespace game
