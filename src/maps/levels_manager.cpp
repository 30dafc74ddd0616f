/*
 * Follows the carousel's Number and rewires the choose button whenever another map comes up. The
 * press itself runs Bind, which picks the level template and copies the map's icon and title to
 * the header.
 */
#include "maps/levels_manager.h"

#include "maps/map_texts.h"
#include "maps/select_map_manager.h"
#include "maps/swipe.h"
#include "platform/ui/ui_text.h"

namespace game {

void LevelsManager::Fields(engine::FieldVisitor& f) {
    f("Level1", Level1);
    f("ManagerS", ManagerS);
    f("Map", Map);
    f("IconLevels", IconLevels);
    f("Swip", Swip);
    f("ButtonsActive", ButtonsActive);
    f("Levels", Levels);
}

bool& LevelsManager::Flag(int map) {
    bool* flags[kMapCount] = {&M1, &M2, &M3, &M4, &M5, &M6};
    return *flags[map];
}

void LevelsManager::OnFrame() {
    // Without a carousel (a battle on its own) there is only Level1 to hold.
    if (!ManagerS) return;
    const int map = MapIndexOf(ManagerS->Number);
    if (map < 0) return;
    ButtonsActive->SetActive(IconLevels->Sprite() == Map->Icon(map).Sprite());
    if (!Flag(map)) return;
    // Without this, a press would also run Bind for the maps shown earlier.
    Swip->RemoveAllListeners();
    Swip->AddListener([this, map] { Bind(map); });
    // Clears this map's flag and sets the other five, so the button is wired once per visit and
    // again on return.
    for (int j = 0; j < kMapCount; ++j) Flag(j) = j != map;
}

void LevelsManager::Bind(int map) {
    Level1 = Levels[static_cast<size_t>(map)];
    Map->IconFirst->SetSprite(Map->Icon(map).Sprite());
    const std::string& title = MapTitles()[static_cast<size_t>(map)];
    Map->HeaderTitile->SetText(title);
    Map->HeaderTitle->SetText(title);
}

}  // namespace game
