/*
 * Polls the level bar every frame while ActivateWeapon is set; a full bar triggers one round of
 * draws, listener removal and card filling, then clears the flag so the next frame does not fill
 * again. FillCard joins catalogue data to the card's widgets and hangs the chosen activation on
 * its button. A delayed cleanup strips those listeners, and the fills_ counter shared by both
 * paths lets it notice that a newer offer has taken the buttons over.
 */
#include "weapons/manager_weapons.h"

#include "battle/battle_hub.h"
#include "platform/core/scene.h"
#include "platform/ui/ui_button.h"
#include "shared/draws.h"
#include "weapons/sprite_weapons.h"

namespace game {

void ManagerWeapons::Fields(engine::FieldVisitor& f) {
    f("WeaponsManager", WeaponsManager);
    f("FillingScore", FillingScore);
    f("FirstBtn", FirstBtn);
    f("SecondBtn", SecondBtn);
    f("ThirdBtn", ThirdBtn);
    f("NameOne", NameOne);
    f("NameTwo", NameTwo);
    f("NameThree", NameThree);
    f("IconOne", IconOne);
    f("IconTwo", IconTwo);
    f("IconThree", IconThree);
    f("DescriptionOne", DescriptionOne);
    f("DescriptionTwo", DescriptionTwo);
    f("DescriptionThree", DescriptionThree);
    f("PauseFirst", PauseFirst);
    f("PauseSecond", PauseSecond);
    f("PauseThrees", PauseThrees);
    f("ActivateWeapon", ActivateWeapon);
}

// The fill check.
void ManagerWeapons::OnFrame() {
    if (!ActivateWeapon) return;
    // A scene (or rig) whose offer watches no level bar never sees it full.
    BattleHub* hub = FillingScore.Get();
    // The bar must read exactly 1.0; at 0.99 the offer stays armed and is checked again next
    // frame.
    if (!hub || !hub->ScoringLevel || hub->ScoringLevel->FillAmount() != 1.0f) return;
    engine::Random& random = GetScene().Rng();
    // Nothing compares the three draws, so one weapon can fill several cards: 4, 4 and 9 puts
    // weapon 4 on the first two.
    PauseFirst = DrawInclusive(random, SpriteWeapons::kFirstWeapon, SpriteWeapons::kLastWeapon);
    PauseSecond = DrawInclusive(random, SpriteWeapons::kFirstWeapon, SpriteWeapons::kLastWeapon);
    PauseThrees = DrawInclusive(random, SpriteWeapons::kFirstWeapon, SpriteWeapons::kLastWeapon);
    // The listeners of an earlier offer that no cleanup took off would
    // otherwise ride along with this one.
    RemoveAddedListeners();
    ++fills_;
    ManagerFirstPlace();
    ManagerSecondPlace();
    ManagerThirdPlace();
    ActivateWeapon = false;
}

void ManagerWeapons::PauseOne() {
    ManagerFirstPlace();
}
void ManagerWeapons::PauseTwo() {
    ManagerSecondPlace();
}
void ManagerWeapons::PauseThree() {
    ManagerThirdPlace();
}

void ManagerWeapons::ManagerFirstPlace() {
    FillCard(1, PauseFirst);
}
void ManagerWeapons::ManagerSecondPlace() {
    FillCard(2, PauseSecond);
}
void ManagerWeapons::ManagerThirdPlace() {
    FillCard(3, PauseThrees);
}

void ManagerWeapons::FillCard(int card, int32_t number) {
    const SpriteWeapons::Weapon* weapon = SpriteWeapons::Find(number);
    if (!weapon) return;
    engine::Ref<engine::Text> label = card == 1 ? NameOne : card == 2 ? NameTwo : NameThree;
    engine::Ref<engine::RichText> text = card == 1   ? DescriptionOne
                                         : card == 2 ? DescriptionTwo
                                                     : DescriptionThree;
    engine::Ref<engine::Image> image = card == 1 ? IconOne : card == 2 ? IconTwo : IconThree;
    const ObjectRef& object = card == 1 ? FirstBtn : card == 2 ? SecondBtn : ThirdBtn;
    const SpriteWeapons& catalogue = *WeaponsManager;
    // The catalogue entry holds member pointers, so texts and icon are read from the
    // WeaponsManager instance at fill time.
    label->SetText(catalogue.*weapon->name);
    text->SetText(catalogue.*weapon->description);
    image->SetSprite((catalogue.*weapon->icon).Get());
    // The listener keeps its own reference and activation pointer, so a press does not depend on
    // the Pause numbers, which a later draw overwrites.
    engine::Ref<SpriteWeapons> target = WeaponsManager;
    object->Get<engine::Button>()->AddListener(
        [target, activate = weapon->activate] { ((*target).*activate)(); });
}

void ManagerWeapons::ClearButton() {
    StartRoutine("FinishingCleaning", FinishingCleaning());
}

void ManagerWeapons::RemoveAddedListeners() {
    for (const ObjectRef* card : {&FirstBtn, &SecondBtn, &ThirdBtn})
        (*card)->Get<engine::Button>()->RemoveAllListeners();
}

engine::Routine ManagerWeapons::FinishingCleaning() {
    // With fills_ at 3 here, an offer filled during the wait makes it 4, and the routine then ends
    // without touching the buttons.
    const uint64_t fillsBefore = fills_;
    co_await engine::WaitSeconds(kCleaningDelay);
    // A new offer filled meanwhile keeps its listeners: they are the player's next choice.
    if (fills_ != fillsBefore) co_return;
    RemoveAddedListeners();
}

}  // namespace game
