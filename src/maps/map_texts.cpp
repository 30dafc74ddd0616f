/*
 * Keeps the map texts in carousel order and converts the carousel's float into an index for them.
 */
#include "maps/map_texts.h"

namespace game {

// SelectMapManager writes these titles to a label and ManagerSoundSwipe recognises the map by
// comparing that label with them, so they must stay distinct.
const std::array<std::string, kMapCount>& MapTitles() {
    static const std::array<std::string, kMapCount> titles{
        "1.wild Streets",  "2.Jungle War",    "3.wild Road",
        "4.desert boombs", "5.Enemy Streets", "6.container  Soliders",
    };
    return titles;
}

const std::array<std::string, kMapCount>& MapDescriptions() {
    static const std::array<std::string, kMapCount> descriptions{
        "The City is in chaos with the zombie horde\r\nroaming the streets.",
        "The jungl is in chaos with the monsters thats kill peopples.",
        "You have to help soliders from attacking Zombies and monsters in Base.",
        "The desert Base its going on to Attack by Enemys.",
        "The Street its fulled With Z and M thats kill peopple Your Mission its to protect them.",
        "Help the Container soliders to finish killing Zombies and FlowwersMonsters.",
    };
    return descriptions;
}

// Exact comparison works because small whole numbers have exact float values: 2.0 gives 2, while
// 2.5, 6.0 and NaN give -1.
int MapIndexOf(float number) {
    for (int i = 0; i < kMapCount; ++i)
        if (number == static_cast<float>(i)) return i;
    return -1;
}

}  // namespace game
