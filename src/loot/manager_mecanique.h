// The persistent counters, on "UI": coins, gems, flash energy and the
// player's level with its progress. Loaded from the store on the first frame,
// shown on their labels and bar every frame; a full bar raises the level.
// Pickups and the enemy zones change CoinsInt, GemsInt and LevelLevel directly.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace game {

class ManagerMecanique : public engine::Component {
    HF_COMPONENT(ManagerMecanique)
public:
    engine::Ref<engine::Text> Flash;  // flash energy followed by "/100"
    engine::Ref<engine::Text> Gems;
    engine::Ref<engine::Text> Coins;
    engine::Ref<engine::Text> FlashTime;   // emptied on the first frame
    engine::Ref<engine::Text> GemsTime;    // emptied on the first frame
    engine::Ref<engine::Text> CoinsTime;   // emptied on the first frame
    engine::Ref<engine::Image> BarLevel;   // fill = LevelLevel
    engine::Ref<engine::Text> ValueLevel;  // the player's level number
    int32_t FlashInt = 0;
    int32_t GemsInt = 0;
    int32_t CoinsInt = 0;
    int32_t LevelInt = 0;
    float LevelLevel = 0.0f;  // single precision: 201 additions of 0.005 fill the bar

    static constexpr int32_t kFlashRefill = 3;

    void Fields(engine::FieldVisitor& f) override;

    // Button handler: three more flash energy, stored at once under "flash".
    void SetStart();

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace game
