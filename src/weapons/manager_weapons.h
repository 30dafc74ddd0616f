// The weapon offer: at a full level bar, draws three weapon numbers (1 to 12,
// as numbered in the catalogue), shows each weapon's icon, name and
// description on a card and hangs the weapon's activation on the card's
// button. ClearButton takes those run-time listeners off again.
#pragma once

#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/scene_object.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"

namespace game {

class GameManager;
class SpriteWeapons;

class ManagerWeapons : public engine::Component {
    HF_COMPONENT(ManagerWeapons)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    engine::Ref<SpriteWeapons> WeaponsManager;  // names, descriptions, icons, activations
    engine::Ref<GameManager> FillingScore;      // its ScoringLevel is the watched level bar
    ObjectRef FirstBtn, SecondBtn, ThirdBtn;    // the card objects, each with a button
    engine::Ref<engine::Text> NameOne, NameTwo, NameThree;
    engine::Ref<engine::Image> IconOne, IconTwo, IconThree;
    engine::Ref<engine::RichText> DescriptionOne, DescriptionTwo, DescriptionThree;
    int32_t PauseFirst = 0;   // weapon number of card 1
    int32_t PauseSecond = 0;  // weapon number of card 2
    int32_t PauseThrees = 0;  // weapon number of card 3
    bool ActivateWeapon = true;  // armed: the cards are filled at the next full bar

    static constexpr int32_t kFirstWeapon = 1;
    static constexpr int32_t kLastWeapon = 12;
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

    // Card 1.
    void AguelOne();
    void BallOne();
    void BrikWallOne();
    void DroneAOne();
    void DroneBOne();
    void DroneCOne();
    void FireGaseOne();
    void FireShanshonOne();
    void GunOne();
    void ProtecteurOne();
    void SprineAOne();
    void SprineBOne();
    // Card 2.
    void AguelTwo();
    void BallTwo();
    void BrikWallTwo();
    void DroneATwo();
    void DroneBTwo();
    void DroneCTow();
    void FireGaaseTwo();
    void FireShanshonTwo();
    void GunTwo();
    void ProtecteurTwo();
    void SprineATwo();
    void SprineBTwo();
    // Card 3.
    void AguelThree();
    void BallThree();
    void BrikThree();
    void DroneAThree();
    void DroneBThree();
    void DroneCThree();
    void FireGaseThree();
    void FireShanShonThree();
    void GunThree();
    void ProtecteurThree();
    void SprineAThree();
    void SprineBThree();

    // Fills card `card` (1 to 3) with one weapon of the catalogue.
    using Activation = void (SpriteWeapons::*)();
    void FillCard(int card, const std::string& name, const std::string& description, const engine::Ref<engine::Sprite>& icon,
                  Activation activation);
    void RemoveAddedListeners();
    engine::Routine FinishingCleaning();

    // Fills so far; a cleanup that started before the latest fill leaves it alone.
    uint64_t fills_ = 0;
};

}  // namespace game
