// The weapon offer: at a full level bar, draws three weapon numbers (1 to 12,
// as numbered in the catalogue), shows each weapon's icon, name and
// description on a card and hangs the weapon's activation on the card's
// button. ClearButton takes those run-time listeners off again.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace game {

class BattleHub;
class SpriteWeapons;

class ManagerWeapons : public engine::Component {
    HF_COMPONENT(ManagerWeapons)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    engine::Ref<SpriteWeapons> WeaponsManager;  // names, descriptions, icons, activations
    engine::Ref<BattleHub> FillingScore;        // its ScoringLevel is the watched level bar
    ObjectRef FirstBtn, SecondBtn, ThirdBtn;    // the card objects, each with a button
    engine::Ref<engine::Text> NameOne, NameTwo, NameThree;
    engine::Ref<engine::Image> IconOne, IconTwo, IconThree;
    engine::Ref<engine::RichText> DescriptionOne, DescriptionTwo, DescriptionThree;
    int32_t PauseFirst = 0;      // weapon number of card 1
    int32_t PauseSecond = 0;     // weapon number of card 2
    int32_t PauseThrees = 0;     // weapon number of card 3
    bool ActivateWeapon = true;  // armed: the cards are filled at the next full bar

    static constexpr float kCleaningDelay = 1.0f;  ///< seconds

    void Fields(engine::FieldVisitor& f) override;

    // Button handler: one second later, the cards' run-time listeners go.
    void ClearButton();

protected:
    void OnFrame() override;

private:
    void ManagerFirstPlace();
    void ManagerSecondPlace();
    void ManagerThirdPlace();
    void PauseOne();
    void PauseTwo();
    void PauseThree();

    // Fills card `card` (1 to 3) with the catalogue's weapon `number`; any
    // other number leaves the card as it was.
    void FillCard(int card, int32_t number);

    // The fill operations by weapon and card, under their own names. The place
    // operations above go through FillCard directly.
    void AguelOne() { FillCard(1, 1); }
    void AguelTwo() { FillCard(2, 1); }
    void AguelThree() { FillCard(3, 1); }
    void BallOne() { FillCard(1, 2); }
    void BallTwo() { FillCard(2, 2); }
    void BallThree() { FillCard(3, 2); }
    void BrikWallOne() { FillCard(1, 3); }
    void BrikWallTwo() { FillCard(2, 3); }
    void BrikThree() { FillCard(3, 3); }
    void DroneAOne() { FillCard(1, 4); }
    void DroneATwo() { FillCard(2, 4); }
    void DroneAThree() { FillCard(3, 4); }
    void DroneBOne() { FillCard(1, 5); }
    void DroneBTwo() { FillCard(2, 5); }
    void DroneBThree() { FillCard(3, 5); }
    void DroneCOne() { FillCard(1, 6); }
    void DroneCTow() { FillCard(2, 6); }
    void DroneCThree() { FillCard(3, 6); }
    void FireGaseOne() { FillCard(1, 7); }
    void FireGaaseTwo() { FillCard(2, 7); }
    void FireGaseThree() { FillCard(3, 7); }
    void FireShanshonOne() { FillCard(1, 8); }
    void FireShanshonTwo() { FillCard(2, 8); }
    void FireShanShonThree() { FillCard(3, 8); }
    void GunOne() { FillCard(1, 9); }
    void GunTwo() { FillCard(2, 9); }
    void GunThree() { FillCard(3, 9); }
    void ProtecteurOne() { FillCard(1, 10); }
    void ProtecteurTwo() { FillCard(2, 10); }
    void ProtecteurThree() { FillCard(3, 10); }
    void SprineAOne() { FillCard(1, 11); }
    void SprineATwo() { FillCard(2, 11); }
    void SprineAThree() { FillCard(3, 11); }
    void SprineBOne() { FillCard(1, 12); }
    void SprineBTwo() { FillCard(2, 12); }
    void SprineBThree() { FillCard(3, 12); }

    void RemoveAddedListeners();
    engine::Routine FinishingCleaning();

    // Fills so far; a cleanup that started before the latest fill leaves it alone.
    uint64_t fills_ = 0;
};

}  // namespace game
