/*
 * Compares the weapons' active state with a remembered list each frame, then draws that list into
 * the icon slots. Since the list is built by watching the objects, no weapon has to report being
 * switched on or off.
 */
#include "weapons/arsenal_display.h"

#include <algorithm>
#include <string>

#include "weapons/sprite_weapons.h"

namespace game {

void ArsenalDisplay::OnFrame() {
    const SpriteWeapons* weapons = Weapons.Get();
    if (!weapons) return;
    for (int n = SpriteWeapons::kFirstWeapon; n <= SpriteWeapons::kLastWeapon; ++n) {
        const engine::SceneObject* object = (weapons->*SpriteWeapons::Find(n)->object).Get();
        const bool on = object && object->ActiveInHierarchy();
        const auto at = std::find(shown_.begin(), shown_.end(), n);
        // Weapons that appear in the same frame join in number order. Removal closes the gap: with
        // 2, 5, 3 shown, losing 5 moves 3 into the second slot.
        if (on && at == shown_.end()) shown_.push_back(n);
        if (!on && at != shown_.end()) shown_.erase(at);
    }
    for (size_t slot = 0; slot < Icons.size(); ++slot) {
        engine::Image* icon = Icons[slot].Get();
        if (!icon) continue;
        // Weapons beyond the last slot stay in the list and get an icon once an earlier one
        // leaves.
        const bool filled = slot < shown_.size();
        if (filled) icon->SetSprite((weapons->*SpriteWeapons::Find(shown_[slot])->icon).Get());
        if (icon->Owner().ActiveSelf() != filled) icon->Owner().SetActive(filled);
    }
}

// Writes the order as text, such as "2 5 3".
void ArsenalDisplay::RuntimeState(engine::FieldVisitor& f) {
    std::string order;
    for (int n : shown_) order += (order.empty() ? "" : " ") + std::to_string(n);
    f("shown", order);
}

}  // namespace game
