/*
 * Loads the player's counters from the store on the first frame and redraws the labels and the bar
 * from memory on every frame. Other components change the public counters directly, and the labels
 * follow at the next OnFrame. Only a flash refill and a level-up are written back here, so code
 * that changes coins or gems has to store them itself, as ShopManager does.
 */
#include "loot/manager_mecanique.h"

#include <string>

#include "platform/core/scene.h"
#include "platform/store/prefs.h"
#include "shared/counter.h"

namespace game {

void ManagerMecanique::Fields(engine::FieldVisitor& f) {
    f("Flash", Flash);
    f("Gems", Gems);
    f("Coins", Coins);
    f("FlashTime", FlashTime);
    f("GemsTime", GemsTime);
    f("CoinsTime", CoinsTime);
    f("BarLevel", BarLevel);
    f("ValueLevel", ValueLevel);
    f("FlashInt", FlashInt);
    f("GemsInt", GemsInt);
    f("CoinsInt", CoinsInt);
    f("LevelInt", LevelInt);
    f("LevelLevel", LevelLevel);
}

void ManagerMecanique::SetStart() {
    FlashInt = CountUp(FlashInt, kFlashRefill);
    GetScene().Store().SetInt("flash", FlashInt);
}

void ManagerMecanique::OnFirstFrame() {
    engine::Prefs& store = GetScene().Store();
    FlashInt = StoredCount(store.GetInt("flash"));
    GemsInt = StoredCount(store.GetInt("gems"));
    CoinsInt = StoredCount(store.GetInt("coins"));
    // The level number lives under "currentScore" and the progress towards the next one under
    // "Score"; OnFrame writes the same two keys.
    LevelInt = StoredCount(store.GetInt("currentScore"));
    LevelLevel = store.GetFloat("Score");
    // The negated test also catches a NaN, for which every ordered comparison is false;
    // `LevelLevel < 0.0f` would let it through.
    if (!(LevelLevel >= 0.0f))
        LevelLevel = 0.0f;  // a damaged save (negative or not a number) starts the bar over
    FlashTime->SetText("");
    GemsTime->SetText("");
    CoinsTime->SetText("");
}

void ManagerMecanique::OnFrame() {
    Flash->SetText(std::to_string(FlashInt) + "/100");
    Gems->SetText(std::to_string(GemsInt));
    Coins->SetText(std::to_string(CoinsInt));

    // The image clamps the fill, so a progress above 1 counts as full too,
    // and raises the level by one only.
    BarLevel->SetFillAmount(LevelLevel);
    if (BarLevel->FillAmount() == 1.0f) {
        LevelInt = CountUp(LevelInt);
        // The excess is dropped: a progress of 1.3 gives one level and restarts at 0.0. The bar
        // was filled above, so it shows full for this frame.
        LevelLevel = 0.0f;
        engine::Prefs& store = GetScene().Store();
        store.SetFloat("Score", 0.0f);
        store.SetInt("currentScore", LevelInt);
    }

    ValueLevel->SetText(std::to_string(LevelInt));
}

}  // namespace game
