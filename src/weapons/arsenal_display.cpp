#include "weapons/arsenal_display.h"

#include <algorithm>
#include <string>

#include "weapons/sprite_weapons.h"

namespace game {
namespace {

struct Entry {
    engine::Ref<engine::SceneObject> SpriteWeapons::*object;
    engine::Ref<engine::Sprite> SpriteWeapons::*icon;
};
// By weapon number, 1 to 12.
const Entry kWeapons[] = {
    {&SpriteWeapons::Aguel, &SpriteWeapons::SAguel},
    {&SpriteWeapons::Ball, &SpriteWeapons::SBall},
    {&SpriteWeapons::BrikWall, &SpriteWeapons::SBrikWall},
    {&SpriteWeapons::DroneA, &SpriteWeapons::SDroneA},
    {&SpriteWeapons::DroneB, &SpriteWeapons::SDroneB},
    {&SpriteWeapons::DroneC, &SpriteWeapons::SDroneC},
    {&SpriteWeapons::FireGase, &SpriteWeapons::SFireGase},
    {&SpriteWeapons::SalsaRanshom, &SpriteWeapons::SSalsaRanshone},
    {&SpriteWeapons::Gun, &SpriteWeapons::SGun},
    {&SpriteWeapons::ProtecteurGreen, &SpriteWeapons::SProtecteurGreen},
    {&SpriteWeapons::SprineA, &SpriteWeapons::SSprineA},
    {&SpriteWeapons::SprineB, &SpriteWeapons::SSprineB},
};

}  // namespace

void ArsenalDisplay::OnFrame() {
    const SpriteWeapons* weapons = Weapons.Get();
    if (!weapons) return;
    for (int n = 1; n <= 12; ++n) {
        const engine::SceneObject* object = (weapons->*kWeapons[n - 1].object).Get();
        const bool on = object && object->ActiveInHierarchy();
        const auto at = std::find(shown_.begin(), shown_.end(), n);
        if (on && at == shown_.end()) shown_.push_back(n);
        if (!on && at != shown_.end()) shown_.erase(at);
    }
    for (size_t slot = 0; slot < Icons.size(); ++slot) {
        engine::Image* icon = Icons[slot].Get();
        if (!icon) continue;
        const bool filled = slot < shown_.size();
        if (filled) icon->SetSprite((weapons->*kWeapons[shown_[slot] - 1].icon).Get());
        if (icon->Owner().ActiveSelf() != filled) icon->Owner().SetActive(filled);
    }
}

void ArsenalDisplay::RuntimeState(engine::FieldVisitor& f) {
    std::string order;
    for (int n : shown_) order += (order.empty() ? "" : " ") + std::to_string(n);
    f("shown", order);
}

}  // namespace game
