#include "weapons/check_weapons.h"

namespace game {

void CheckWeapons::Fields(engine::FieldVisitor& f) {
    f("IconPlayer", IconPlayer);
    f("Weapon", Weapon);
    f("Btn", Btn);
}

void CheckWeapons::OnFirstFrame() {
    engine::SceneObject* icon = Owner().FindChild("Icon");
    // Without an "Icon" child there is nothing to show: the button stays unbound.
    if (!icon) return;
    Weapon = icon;
    Btn = Get<engine::Button>();
    Btn->AddListener([this] { ChangePecture(); });
}

void CheckWeapons::ChangePecture() {
    IconPlayer->SetSprite(Weapon->Get<engine::Image>()->Sprite());
}

}  // namespace game
