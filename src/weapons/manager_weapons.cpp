#include "weapons/manager_weapons.h"

#include "battle/game_manager.h"
#include "platform/scene.h"
#include "platform/ui_button.h"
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
    GameManager* hub = FillingScore.Get();
    if (!hub || !hub->ScoringLevel || hub->ScoringLevel->FillAmount() != 1.0f) return;
    engine::Random& random = GetScene().Rng();
    PauseFirst = DrawInclusive(random, kFirstWeapon, kLastWeapon);
    PauseSecond = DrawInclusive(random, kFirstWeapon, kLastWeapon);
    PauseThrees = DrawInclusive(random, kFirstWeapon, kLastWeapon);
    // The listeners of an earlier offer that no cleanup took off would
    // otherwise ride along with this one.
    RemoveAddedListeners();
    ++fills_;
    ManagerFirstPlace();
    ManagerSecondPlace();
    ManagerThirdPlace();
    ActivateWeapon = false;
}

void ManagerWeapons::PauseOne() { ManagerFirstPlace(); }
void ManagerWeapons::PauseTwo() { ManagerSecondPlace(); }
void ManagerWeapons::PauseThree() { ManagerThirdPlace(); }

void ManagerWeapons::ManagerFirstPlace() {
    if (PauseFirst == 1) AguelOne();
    else if (PauseFirst == 2) BallOne();
    else if (PauseFirst == 3) BrikWallOne();
    else if (PauseFirst == 4) DroneAOne();
    else if (PauseFirst == 5) DroneBOne();
    else if (PauseFirst == 6) DroneCOne();
    else if (PauseFirst == 7) FireGaseOne();
    else if (PauseFirst == 8) FireShanshonOne();
    else if (PauseFirst == 9) GunOne();
    else if (PauseFirst == 10) ProtecteurOne();
    else if (PauseFirst == 11) SprineAOne();
    else if (PauseFirst == 12) SprineBOne();
    // Any other number leaves the card as it was.
}

void ManagerWeapons::ManagerSecondPlace() {
    if (PauseSecond == 1) AguelTwo();
    else if (PauseSecond == 2) BallTwo();
    else if (PauseSecond == 3) BrikWallTwo();
    else if (PauseSecond == 4) DroneATwo();
    else if (PauseSecond == 5) DroneBTwo();
    else if (PauseSecond == 6) DroneCTow();
    else if (PauseSecond == 7) FireGaaseTwo();
    else if (PauseSecond == 8) FireShanshonTwo();
    else if (PauseSecond == 9) GunTwo();
    else if (PauseSecond == 10) ProtecteurTwo();
    else if (PauseSecond == 11) SprineATwo();
    else if (PauseSecond == 12) SprineBTwo();
    // Any other number leaves the card as it was.
}

void ManagerWeapons::ManagerThirdPlace() {
    if (PauseThrees == 1) AguelThree();
    else if (PauseThrees == 2) BallThree();
    else if (PauseThrees == 3) BrikThree();
    else if (PauseThrees == 4) DroneAThree();
    else if (PauseThrees == 5) DroneBThree();
    else if (PauseThrees == 6) DroneCThree();
    else if (PauseThrees == 7) FireGaseThree();
    else if (PauseThrees == 8) FireShanShonThree();
    else if (PauseThrees == 9) GunThree();
    else if (PauseThrees == 10) ProtecteurThree();
    else if (PauseThrees == 11) SprineAThree();
    else if (PauseThrees == 12) SprineBThree();
    // Any other number leaves the card as it was.
}

void ManagerWeapons::FillCard(int card, const std::string& name, const std::string& description,
                              const engine::Ref<engine::Sprite>& icon, Activation activation) {
    engine::Ref<engine::Text> label = card == 1 ? NameOne : card == 2 ? NameTwo : NameThree;
    engine::Ref<engine::RichText> text = card == 1 ? DescriptionOne : card == 2 ? DescriptionTwo : DescriptionThree;
    engine::Ref<engine::Image> image = card == 1 ? IconOne : card == 2 ? IconTwo : IconThree;
    const ObjectRef& object = card == 1 ? FirstBtn : card == 2 ? SecondBtn : ThirdBtn;
    label->SetText(name);
    text->SetText(description);
    image->SetSprite(icon.Get());
    engine::Ref<SpriteWeapons> catalogue = WeaponsManager;
    object->Get<engine::Button>()->AddListener([catalogue, activation] { ((*catalogue).*activation)(); });
}

void ManagerWeapons::AguelOne() {
    FillCard(1, WeaponsManager->Naguel, WeaponsManager->DAguel, WeaponsManager->SAguel, &SpriteWeapons::Onaguel);
}

void ManagerWeapons::BallOne() {
    FillCard(1, WeaponsManager->NBall, WeaponsManager->DBall, WeaponsManager->SBall, &SpriteWeapons::OnBall);
}

void ManagerWeapons::BrikWallOne() {
    FillCard(1, WeaponsManager->NBrikeWall, WeaponsManager->DBrikWall, WeaponsManager->SBrikWall, &SpriteWeapons::OnBrikWall);
}

void ManagerWeapons::DroneAOne() {
    FillCard(1, WeaponsManager->NDroneA, WeaponsManager->DDroneA, WeaponsManager->SDroneA, &SpriteWeapons::OnDroneA);
}

void ManagerWeapons::DroneBOne() {
    FillCard(1, WeaponsManager->NDroneB, WeaponsManager->DDroneB, WeaponsManager->SDroneB, &SpriteWeapons::OnDroneB);
}

void ManagerWeapons::DroneCOne() {
    FillCard(1, WeaponsManager->NDroneC, WeaponsManager->DDroneC, WeaponsManager->SDroneC, &SpriteWeapons::OnDroneC);
}

void ManagerWeapons::FireGaseOne() {
    FillCard(1, WeaponsManager->NFireGase, WeaponsManager->DFireGase, WeaponsManager->SFireGase, &SpriteWeapons::OnFireGase);
}

void ManagerWeapons::FireShanshonOne() {
    FillCard(1, WeaponsManager->NSalsaRanshon, WeaponsManager->DSalsaRanshon, WeaponsManager->SSalsaRanshone, &SpriteWeapons::OnSalsaRanshon);
}

void ManagerWeapons::GunOne() {
    FillCard(1, WeaponsManager->NGun, WeaponsManager->DGun, WeaponsManager->SGun, &SpriteWeapons::OnGun);
}

void ManagerWeapons::ProtecteurOne() {
    FillCard(1, WeaponsManager->NProtecteurGreen, WeaponsManager->DProtecteurGreen, WeaponsManager->SProtecteurGreen, &SpriteWeapons::OnProtecteurGreen);
}

void ManagerWeapons::SprineAOne() {
    FillCard(1, WeaponsManager->NSprineA, WeaponsManager->DSprineA, WeaponsManager->SSprineA, &SpriteWeapons::OnSprineA);
}

void ManagerWeapons::SprineBOne() {
    FillCard(1, WeaponsManager->NSprineB, WeaponsManager->DSprineB, WeaponsManager->SSprineB, &SpriteWeapons::OnSprineB);
}

void ManagerWeapons::AguelTwo() {
    FillCard(2, WeaponsManager->Naguel, WeaponsManager->DAguel, WeaponsManager->SAguel, &SpriteWeapons::Onaguel);
}

void ManagerWeapons::BallTwo() {
    FillCard(2, WeaponsManager->NBall, WeaponsManager->DBall, WeaponsManager->SBall, &SpriteWeapons::OnBall);
}

void ManagerWeapons::BrikWallTwo() {
    FillCard(2, WeaponsManager->NBrikeWall, WeaponsManager->DBrikWall, WeaponsManager->SBrikWall, &SpriteWeapons::OnBrikWall);
}

void ManagerWeapons::DroneATwo() {
    FillCard(2, WeaponsManager->NDroneA, WeaponsManager->DDroneA, WeaponsManager->SDroneA, &SpriteWeapons::OnDroneA);
}

void ManagerWeapons::DroneBTwo() {
    FillCard(2, WeaponsManager->NDroneB, WeaponsManager->DDroneB, WeaponsManager->SDroneB, &SpriteWeapons::OnDroneB);
}

void ManagerWeapons::DroneCTow() {
    FillCard(2, WeaponsManager->NDroneC, WeaponsManager->DDroneC, WeaponsManager->SDroneC, &SpriteWeapons::OnDroneC);
}

void ManagerWeapons::FireGaaseTwo() {
    FillCard(2, WeaponsManager->NFireGase, WeaponsManager->DFireGase, WeaponsManager->SFireGase, &SpriteWeapons::OnFireGase);
}

void ManagerWeapons::FireShanshonTwo() {
    FillCard(2, WeaponsManager->NSalsaRanshon, WeaponsManager->DSalsaRanshon, WeaponsManager->SSalsaRanshone, &SpriteWeapons::OnSalsaRanshon);
}

void ManagerWeapons::GunTwo() {
    FillCard(2, WeaponsManager->NGun, WeaponsManager->DGun, WeaponsManager->SGun, &SpriteWeapons::OnGun);
}

void ManagerWeapons::ProtecteurTwo() {
    FillCard(2, WeaponsManager->NProtecteurGreen, WeaponsManager->DProtecteurGreen, WeaponsManager->SProtecteurGreen, &SpriteWeapons::OnProtecteurGreen);
}

void ManagerWeapons::SprineATwo() {
    FillCard(2, WeaponsManager->NSprineA, WeaponsManager->DSprineA, WeaponsManager->SSprineA, &SpriteWeapons::OnSprineA);
}

void ManagerWeapons::SprineBTwo() {
    FillCard(2, WeaponsManager->NSprineB, WeaponsManager->DSprineB, WeaponsManager->SSprineB, &SpriteWeapons::OnSprineB);
}

void ManagerWeapons::AguelThree() {
    FillCard(3, WeaponsManager->Naguel, WeaponsManager->DAguel, WeaponsManager->SAguel, &SpriteWeapons::Onaguel);
}

void ManagerWeapons::BallThree() {
    FillCard(3, WeaponsManager->NBall, WeaponsManager->DBall, WeaponsManager->SBall, &SpriteWeapons::OnBall);
}

void ManagerWeapons::BrikThree() {
    FillCard(3, WeaponsManager->NBrikeWall, WeaponsManager->DBrikWall, WeaponsManager->SBrikWall, &SpriteWeapons::OnBrikWall);
}

void ManagerWeapons::DroneAThree() {
    FillCard(3, WeaponsManager->NDroneA, WeaponsManager->DDroneA, WeaponsManager->SDroneA, &SpriteWeapons::OnDroneA);
}

void ManagerWeapons::DroneBThree() {
    FillCard(3, WeaponsManager->NDroneB, WeaponsManager->DDroneB, WeaponsManager->SDroneB, &SpriteWeapons::OnDroneB);
}

void ManagerWeapons::DroneCThree() {
    FillCard(3, WeaponsManager->NDroneC, WeaponsManager->DDroneC, WeaponsManager->SDroneC, &SpriteWeapons::OnDroneC);
}

void ManagerWeapons::FireGaseThree() {
    FillCard(3, WeaponsManager->NFireGase, WeaponsManager->DFireGase, WeaponsManager->SFireGase, &SpriteWeapons::OnFireGase);
}

void ManagerWeapons::FireShanShonThree() {
    FillCard(3, WeaponsManager->NSalsaRanshon, WeaponsManager->DSalsaRanshon, WeaponsManager->SSalsaRanshone, &SpriteWeapons::OnSalsaRanshon);
}

void ManagerWeapons::GunThree() {
    FillCard(3, WeaponsManager->NGun, WeaponsManager->DGun, WeaponsManager->SGun, &SpriteWeapons::OnGun);
}

void ManagerWeapons::ProtecteurThree() {
    FillCard(3, WeaponsManager->NProtecteurGreen, WeaponsManager->DProtecteurGreen, WeaponsManager->SProtecteurGreen, &SpriteWeapons::OnProtecteurGreen);
}

void ManagerWeapons::SprineAThree() {
    FillCard(3, WeaponsManager->NSprineA, WeaponsManager->DSprineA, WeaponsManager->SSprineA, &SpriteWeapons::OnSprineA);
}

void ManagerWeapons::SprineBThree() {
    FillCard(3, WeaponsManager->NSprineB, WeaponsManager->DSprineB, WeaponsManager->SSprineB, &SpriteWeapons::OnSprineB);
}

void ManagerWeapons::ClearButton() { StartRoutine("FinishingCleaning", FinishingCleaning()); }

void ManagerWeapons::RemoveAddedListeners() {
    for (const ObjectRef* card : {&FirstBtn, &SecondBtn, &ThirdBtn}) (*card)->Get<engine::Button>()->RemoveAllListeners();
}

engine::Routine ManagerWeapons::FinishingCleaning() {
    const uint64_t fillsBefore = fills_;
    co_await engine::WaitSeconds(kCleaningDelay);
    // A new offer filled meanwhile keeps its listeners: they are the player's next choice.
    if (fills_ != fillsBefore) co_return;
    RemoveAddedListeners();
}

}  // namespace game
