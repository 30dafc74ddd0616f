/*
 * Points one unlock button at whichever map the carousel has selected. OnFrame reads the selected
 * index, shows the button by that map's lock flag and rewires it only when the selection has
 * changed. A press goes through the matching Check method to Unlock, which clears the flag OnFrame
 * reads.
 */
#include "menus/manager_ads.h"

#include "maps/select_map_manager.h"
#include "maps/swipe.h"
#include "platform/ui/ui_button.h"

namespace game {

void ManagerAds::Fields(engine::FieldVisitor& f) {
    f("Manager", Manager);
    f("Btn", Btn);
    f("M2", M2);
    f("M3", M3);
    f("M4", M4);
    f("M5", M5);
    f("M6", M6);
    f("Active1", Active1);
    f("Active2", Active2);
    f("Active3", Active3);
    f("Active4", Active4);
    f("Active5", Active5);
    f("B1", B1);
    f("B2", B2);
    f("B3", B3);
    f("B4", B4);
    f("B5", B5);
}

// The row holds pointers to members, so writing through it changes this component. Index 1 stands
// for map 2 and its cover M2; an index outside 1 to 4 gets the row of map 6.
ManagerAds::Map ManagerAds::MapAt(int index) {
    switch (index) {
        case 1:
            return {&Active1, &M2, &B1, &ManagerAds::Check1};
        case 2:
            return {&Active2, &M3, &B2, &ManagerAds::Check2};
        case 3:
            return {&Active3, &M4, &B3, &ManagerAds::Check3};
        case 4:
            return {&Active4, &M5, &B4, &ManagerAds::Check4};
        default:
            return {&Active5, &M6, &B5, &ManagerAds::Check5};
    }
}

void ManagerAds::OnFrame() {
    const float n = Manager->ManagerValue->Number;
    if (n == 0.0f) {
        Btn->SetActive(false);
        return;
    }
    for (int i = 1; i <= 5; ++i) {
        // The float must equal an index exactly: 1.5 matches none and leaves the button as it was.
        if (n != static_cast<float>(i)) continue;
        const Map map = MapAt(i);
        Btn->SetActive(*map.locked);
        if (*map.wired) continue;
        engine::Button* button = Btn->Get<engine::Button>();
        button->RemoveAllListeners();  // the scene's own listeners stay
        button->AddListener([this, unlock = map.unlock] { (this->*unlock)(); });
        // Leaves exactly one wired flag true, so returning to an earlier map wires the button
        // again.
        for (int j = 1; j <= 5; ++j) *MapAt(j).wired = j == i;
    }
}

void ManagerAds::Unlock(int index) {
    const Map map = MapAt(index);
    *map.locked = false;
    (*map.cover)->SetActive(false);
    Btn->SetActive(false);
}

void ManagerAds::Check1() {
    Unlock(1);
}
void ManagerAds::Check2() {
    Unlock(2);
}
void ManagerAds::Check3() {
    Unlock(3);
}
void ManagerAds::Check4() {
    Unlock(4);
}
void ManagerAds::Check5() {
    Unlock(5);
}

}  // namespace game
