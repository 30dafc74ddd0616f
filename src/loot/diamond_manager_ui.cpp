#include "loot/diamond_manager_ui.h"

#include "battle/battle_hub.h"
#include "enemies/spawen_manager.h"
#include "platform/core/scene.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_layout.h"
#include "shared/draws.h"

namespace game {

void DiamondManagerUI::Fields(engine::FieldVisitor& f) {
    f("Manager", Manager);
    f("Green", Green);
    f("Blue", Blue);
    f("Red", Red);
    f("ValueColor", ValueColor);
}

void DiamondManagerUI::OnFirstFrame() {
    Manager = GetScene().Find("GameManager");
    ValueColor = DrawInclusive(GetScene().Rng(), 0, 2);
    StartRoutine("Dist", Dist());
}

engine::Routine DiamondManagerUI::Dist() {
    co_await engine::WaitSeconds(kLifetime);
    GetScene().Destroy(&Owner());
}

// Hidden with its screen, a diamond's lifetime stops with its routines: it
// goes rather than fall on for ever when the screen comes back.
void DiamondManagerUI::OnDisable() {
    if (!Owner().ActiveInHierarchy()) GetScene().Destroy(&Owner());
}

void DiamondManagerUI::OnFrame() {
    engine::SceneObject& self = Owner();
    // The spawner runs only with its container active (a level in place):
    // on the menu its container is off, whatever its own flag says.
    if (Manager->Get<BattleHub>()->Spawner->IsActiveAndEnabled()) GetScene().Destroy(&self);

    auto* image = Get<engine::Image>();
    if (ValueColor == 0)
        image->SetSprite(Green.Get());
    else if (ValueColor == 1)
        image->SetSprite(Blue.Get());
    else if (ValueColor == 2)
        image->SetSprite(Red.Get());

    self.Translate(engine::Vec3{0.0f, -kFallPerFrame, 0.0f});
    self.Rotate(kTurnPerFrame);
    // On a canvas the layout places the rectangle: it follows the transform.
    if (auto* rect = Get<engine::RectTransform>()) rect->anchoredPosition = self.LocalPosition().xy();
}

}  // namespace game
