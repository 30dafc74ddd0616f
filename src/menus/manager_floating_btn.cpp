/*
 * Keeps the screens, button sprites, icon animations and labels of five tabs in step. Each handler
 * passes its tab id to Check, which finds the tab's parts through TabOf and tells the previous tab
 * by its button sprite. OnFirstFrame clicks through the buttons and settles the icons, and OnFrame
 * shows locks or icons from the unlock flags, so a changed flag appears without a call.
 */
#include "menus/manager_floating_btn.h"

#include "battle/battle_hub.h"
#include "platform/render/animator.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"

namespace game {

void ManagerFloatingBtn::Fields(engine::FieldVisitor& f) {
    f("Manager", Manager);
    f("FirstBtn", FirstBtn);
    f("FirstMinseBtn", FirstMinseBtn);
    f("CenterBtn", CenterBtn);
    f("SecondBtn", SecondBtn);
    f("ThirdBtn", ThirdBtn);
    f("LogFirst", LogFirst);
    f("LogFirstMinse", LogFirstMinse);
    f("LogCenter", LogCenter);
    f("LogSecond", LogSecond);
    f("LogThird", LogThird);
    f("LockEvolve", LockEvolve);
    f("LockShope", LockShope);
    f("LockEquipement", LockEquipement);
    f("LockDeath", LockDeath);
    f("TextFirst", TextFirst);
    f("TextFirstMinse", TextFirstMinse);
    f("TextCenter", TextCenter);
    f("TextSecond", TextSecond);
    f("TextThird", TextThird);
    f("BtnCenter", BtnCenter);
    f("Evolvebtn", Evolvebtn);
    f("shopbtn", shopbtn);
    f("equipementbtn", equipementbtn);
    f("deathbtn", deathbtn);
    f("Inactive", Inactive);
    f("Active", Active);
    f("Evolve", Evolve);
    f("Shop", Shop);
    f("Equipement", Equipement);
    f("Death", Death);
}

// The default row is evolve, the last id, so loops from 0 up to kTabs cover the whole bar.
ManagerFloatingBtn::Tab ManagerFloatingBtn::TabOf(int id) {
    switch (id) {
        case kHome:
            return {&CenterBtn, &LogCenter, &TextCenter, nullptr, &BattleHub::ScreenHome};
        case kShop:
            return {&FirstBtn, &LogFirst, &TextFirst, &Shop, &BattleHub::ScreenShop};
        case kEquipment:
            return {&FirstMinseBtn, &LogFirstMinse, &TextFirstMinse, &Equipement,
                    &BattleHub::ScreenEquipement};
        case kDeath:
            return {&SecondBtn, &LogSecond, &TextSecond, &Death, &BattleHub::ScreenDeath};
        default:
            return {&ThirdBtn, &LogThird, &TextThird, &Evolve, &BattleHub::ScreenVolve};
    }
}

// No field stores the selected tab; the button's sprite is the record, so Inactive and Active must
// be different sprites.
bool ManagerFloatingBtn::Shows(ObjectRef& button, const engine::Ref<engine::Sprite>& sprite) const {
    return button->Get<engine::Image>()->Sprite() == sprite.Get();
}

void ManagerFloatingBtn::Play(ObjectRef& icon, const char* state) {
    icon->Get<engine::Animator>()->Play(state);
}

void ManagerFloatingBtn::Check(int id) {
    const Tab tab = TabOf(id);
    if (tab.unlocked && !*tab.unlocked) return;  // a locked tab ignores the press
    // Runs on every accepted press, even for the tab already selected, so its screen is shown
    // again if something else hid it.
    for (int other = 0; other < kTabs; ++other) {
        BattleHub& hub = *Manager;
        (hub.*TabOf(other).screen)->SetActive(other == id);
    }
    // Skipped when the button already shows Active, so pressing the selected tab again neither
    // restarts its icon animation nor touches the labels.
    if (Shows(*tab.button, Inactive)) {
        (*tab.button)->Get<engine::Image>()->SetSprite(Active.Get());
        Play(*tab.icon, kSelected);
        for (int other = 0; other < kTabs; ++other) (*TabOf(other).label)->SetActive(other == id);
        if (id == kEvolve) Play(LogCenter, kIdle);
    }
    // Must come before the loop that sets the Inactive sprites: a button still showing Active
    // marks the tab being left, whose icon goes to idle. In the other order no button would match.
    for (int other = 0; other < kTabs; ++other) {
        if (other == id) continue;
        const Tab t = TabOf(other);
        if (Shows(*t.button, Active)) Play(*t.icon, kIdle);
    }
    for (int other = 0; other < kTabs; ++other)
        if (other != id) (*TabOf(other).button)->Get<engine::Image>()->SetSprite(Inactive.Get());
}

void ManagerFloatingBtn::CheckCenter() {
    Check(kHome);
}
void ManagerFloatingBtn::CheckFirst() {
    Check(kShop);
}
void ManagerFloatingBtn::CheckFirstMinse() {
    Check(kEquipment);
}
void ManagerFloatingBtn::CheckSecond() {
    Check(kDeath);
}
void ManagerFloatingBtn::CheckThird() {
    Check(kEvolve);
}

void ManagerFloatingBtn::OnEnable() {
    Play(LogCenter, kSelected);
}

void ManagerFloatingBtn::OnFirstFrame() {
    for (engine::Ref<engine::Button>* b :
         {&BtnCenter, &Evolvebtn, &shopbtn, &equipementbtn, &deathbtn, &BtnCenter, &shopbtn})
        (*b)->Click();
    // Comes before CheckFirsts, which may change the home icon again through its own tab calls.
    Play(LogCenter, kSelected);
    CheckFirsts();
}

// Shows the icons of unlocked tabs that are not selected and puts them in idle.
void ManagerFloatingBtn::CheckFirsts() {
    struct Settle {
        ObjectRef* button;
        ObjectRef* icon;
        bool unlocked;
    };
    for (const Settle& s :
         {Settle{&FirstBtn, &LogFirst, Shop}, Settle{&FirstMinseBtn, &LogFirstMinse, Equipement},
          Settle{&SecondBtn, &LogSecond, Death}}) {
        if (Shows(*s.button, Inactive) && s.unlocked) {
            (*s.icon)->SetActive(true);
            Play(*s.icon, kIdle);
        }
    }
    if (Shows(ThirdBtn, Inactive) && Evolve) {
        LogThird->SetActive(true);
        Play(LogThird, kIdle);
        // Ends with home selected. If shop is unlocked, the step through it turns the home button
        // Inactive, so the last call passes the sprite test and plays the home icon's selected
        // state again. If shop is locked, CheckFirst returns at once.
        CheckCenter();
        CheckFirst();
        CheckCenter();
    }
}

// Lock and icon of a tab are opposites, both taken from its flag. For evolve and shop a locked tab
// also loses its label; showing labels is left to Check.
void ManagerFloatingBtn::OnFrame() {
    LockEvolve->SetActive(!Evolve);
    LogThird->SetActive(Evolve);
    if (!Evolve) TextThird->SetActive(false);
    LockShope->SetActive(!Shop);
    LogFirst->SetActive(Shop);
    if (!Shop) TextFirst->SetActive(false);
    LockEquipement->SetActive(!Equipement);
    LogFirstMinse->SetActive(Equipement);
    LockDeath->SetActive(!Death);
    LogSecond->SetActive(Death);
}

}  // namespace game
