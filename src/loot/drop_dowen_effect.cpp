#include "loot/drop_dowen_effect.h"

#include "platform/core/scene.h"
#include "platform/ui/ui_layout.h"
#include "shared/draws.h"

namespace game {

void dropDowenEffect::Fields(engine::FieldVisitor& f) {
    f("Diamond", Diamond);
    f("DiamondRed", DiamondRed);
}

void dropDowenEffect::OnEnable() {
    StartRoutine("DropDiamonds", DropDiamonds());
}

engine::Routine dropDowenEffect::DropDiamonds() {
    co_await engine::WaitEndOfFrame();
    for (int i = 0; i < kDropsPerCycle; ++i) {
        DropOne(*Diamond);
        DropOne(*DiamondRed);
        co_await engine::WaitSeconds(kDropInterval);
    }
    StartRoutine("DropDiamonds", DropDiamonds());
}

void dropDowenEffect::DropOne(const engine::SceneObject& original) {
    engine::Scene& scene = GetScene();
    engine::SceneObject& self = Owner();
    const engine::Vec3 at = self.Position();
    const int32_t a = DrawInclusive(scene.Rng(), kOffsetMin, kOffsetMax);
    engine::SceneObject& drop =
        scene.Clone(original, engine::Vec3{at.x + static_cast<float>(a), at.y, at.z}, self.Rotation(), &self);
    // On a canvas the layout places the rectangle, not the transform: the
    // diamond's rectangle sits where its transform says, in layout units.
    if (auto* rect = drop.Get<engine::RectTransform>()) rect->anchoredPosition = drop.LocalPosition().xy();
}

}  // namespace game
