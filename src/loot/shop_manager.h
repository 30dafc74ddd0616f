// The shop screen's six buttons: each one spends or multiplies a counter of
// ManagerMecanique. A purchase is stored at once and greys out its button
// until the scene is loaded again; a refused one leaves the button usable.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/ui/ui_button.h"

namespace game {

class ManagerMecanique;

class ShopManager : public engine::Component {
    HF_COMPONENT(ShopManager)
public:
    engine::Ref<ManagerMecanique> Mecanique;
    engine::Ref<engine::Button> btn0;
    engine::Ref<engine::Button> btn1;
    engine::Ref<engine::Button> btn2;
    engine::Ref<engine::Button> btn3;
    engine::Ref<engine::Button> btn4;
    engine::Ref<engine::Button> btn5;

    static constexpr int32_t kWeaponDesignPrice = 400;
    static constexpr int32_t kClothingDesignPrice = 5000;
    static constexpr int32_t kGemsFactor = 3;
    static constexpr int32_t kCoinsFactor = 20;

    void Fields(engine::FieldVisitor& f) override;

    // Button handlers.
    void Geems();           // btn0: gems x3
    void WeaponDesign();    // btn1: 400 coins
    void BonePendant();     // btn2: coins x20
    void BoneM();           // btn3: nothing on sale yet
    void ClothingDesign();  // btn4: 5000 coins
    void ShoesDesign();     // btn5: nothing on sale yet

    // value x factor, worked out in 64 bits and held within 32.
    static int32_t Multiplied(int32_t value, int32_t factor);

private:
    void Multiply(engine::Button& button, int32_t& counter, int32_t factor, const char* key);
    void Spend(engine::Button& button, int32_t price);
};

}  // namespace game
