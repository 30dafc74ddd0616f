/*
 * Turns each shop button into a call of Multiply or Spend, which work on ManagerMecanique's live
 * counters by reference. Both refuse a button that is not interactable, then change the counter,
 * store it and disable the button last. ManagerMecanique puts the new amount on its label when it
 * next runs OnFrame.
 */
#include "loot/shop_manager.h"

#include <algorithm>
#include <limits>

#include "loot/manager_mecanique.h"
#include "platform/core/scene.h"
#include "platform/store/prefs.h"

namespace game {

void ShopManager::Fields(engine::FieldVisitor& f) {
    f("Mecanique", Mecanique);
    f("btn0", btn0);
    f("btn1", btn1);
    f("btn2", btn2);
    f("btn3", btn3);
    f("btn4", btn4);
    f("btn5", btn5);
}

// Multiplying in 64 bits keeps the product exact until it is clamped: 200,000,000 coins x 20 is
// 4,000,000,000, which ends as 2,147,483,647 instead of overflowing.
int32_t ShopManager::Multiplied(int32_t value, int32_t factor) {
    const int64_t product = static_cast<int64_t>(value) * factor;
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::clamp(product, kMin, kMax));
}

// A greyed-out button is sold; a click from code must not buy it twice either.
void ShopManager::Multiply(engine::Button& button, int32_t& counter, int32_t factor, const char* key) {
    if (!button.Interactable()) return;
    counter = Multiplied(counter, factor);
    GetScene().Store().SetInt(key, counter);
    button.SetInteractable(false);
}

void ShopManager::Spend(engine::Button& button, int32_t price) {
    if (!button.Interactable()) return;
    int32_t& coins = Mecanique->CoinsInt;
    // An exact balance is enough: 400 coins pay the 400 price and leave 0. Returning before the
    // subtraction keeps a refused purchase out of the counter and the store.
    if (coins < price) return;
    coins -= price;
    GetScene().Store().SetInt("coins", coins);
    button.SetInteractable(false);
}

void ShopManager::Geems() {
    Multiply(*btn0, Mecanique->GemsInt, kGemsFactor, "gems");
}

void ShopManager::WeaponDesign() {
    Spend(*btn1, kWeaponDesignPrice);
}

void ShopManager::BonePendant() {
    Multiply(*btn2, Mecanique->CoinsInt, kCoinsFactor, "coins");
}

// Nothing is sold behind these two yet: a press buys nothing, so the button stays.
void ShopManager::BoneM() {}

void ShopManager::ClothingDesign() {
    Spend(*btn4, kClothingDesignPrice);
}

void ShopManager::ShoesDesign() {}

}  // namespace game
