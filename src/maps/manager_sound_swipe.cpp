/*
 * Plays the swipe sound on the first frame that the watched title matches another of the six map
 * titles, the first map shown included.
 */
#include "maps/manager_sound_swipe.h"

#include "maps/map_texts.h"
#include "maps/select_map_manager.h"
#include "platform/ui/ui_text.h"

namespace game {

void ManagerSoundSwipe::Fields(engine::FieldVisitor& f) {
    f("Swiping", Swiping);
    f("Manager", Manager);
}

bool* ManagerSoundSwipe::Flag(int map) {
    bool* flags[kMapCount] = {&Checl1, &Checl2, &Checl3, &Checl4, &Checl5, &Checl6};
    return flags[map];
}

void ManagerSoundSwipe::OnFrame() {
    const std::string& title = Manager->Title->GetText();
    for (int k = 0; k < kMapCount; ++k) {
        if (title != MapTitles()[static_cast<size_t>(k)] || !*Flag(k)) continue;
        Swiping->Play();
        // Silences map k while its title stays and rearms the rest.
        for (int j = 0; j < kMapCount; ++j) *Flag(j) = j != k;
    }
}

}  // namespace game
