/*
 * Watches the carousel's Number and calls Show once for each change of map. Show updates the
 * texts, icon colours and sizes together, then records the map as shown.
 */
#include "maps/select_map_manager.h"

#include "maps/map_texts.h"
#include "maps/swipe.h"
#include "platform/core/scene_object.h"

namespace game {

void SelectMapManager::Fields(engine::FieldVisitor& f) {
    f("ManagerValue", ManagerValue);
    f("Header", Header);
    f("IconFirst", IconFirst);
    f("HeaderTitile", HeaderTitile);
    f("HeaderTitle", HeaderTitle);
    f("Description", Description);
    f("Black", Black);
    f("Normal", Normal);
    f("P1", P1);
    f("P2", P2);
    f("P3", P3);
    f("P4", P4);
    f("P5", P5);
    f("P6", P6);
    f("Title", Title);
}

engine::Image& SelectMapManager::Icon(int map) const {
    const engine::Ref<engine::Image>* icons[kMapCount] = {&P1, &P2, &P3, &P4, &P5, &P6};
    return **icons[map];
}

// True means the map is already shown, the reverse of LevelsManager's flags, where true means
// there is still work to do.
bool& SelectMapManager::Flag(int map) {
    bool* flags[kMapCount] = {&Lev1, &Lev2, &Lev3, &Lev4, &Lev5, &Lev6};
    return *flags[map];
}

void SelectMapManager::OnFirstFrame() {
    // All icons start dark; the first Show brightens the selected one.
    for (int k = 0; k < kMapCount; ++k) Icon(k).SetColor(Black);
}

void SelectMapManager::OnFrame() {
    const int map = MapIndexOf(ManagerValue->Number);
    // A number that matches no map keeps the last display. The flag test keeps the header
    // animation from restarting on every frame.
    if (map >= 0 && !Flag(map)) Show(map);
}

void SelectMapManager::Show(int map) {
    const size_t k = static_cast<size_t>(map);
    Icon(map).SetColor(Normal);
    Header->Play("Header");
    Title->SetText(MapTitles()[k]);
    Description->SetText(MapDescriptions()[k]);
    for (int j = 0; j < kMapCount; ++j) {
        const float s = j == map ? 1.0f : 0.75f;
        Icon(j).Owner().SetLocalScale({s, s, 1.0f});
    }
    for (int j = 0; j < kMapCount; ++j)
        if (j != map) Icon(j).SetColor(Black);
    // Clearing the other flags lets a map be shown again on return: going from map 1 to map 2
    // leaves only Lev2 true.
    for (int j = 0; j < kMapCount; ++j) Flag(j) = j == map;
}

}  // namespace game
